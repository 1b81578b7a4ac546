// Runs of BGZF members (bgzip's block gzip: members of at most 64 KiB whose header states their
// size) decoded concurrently, each by ISA-L on a worker, and handed over in order.
#ifndef MODULE_GZIP_MEMBERRUN_H_
#define MODULE_GZIP_MEMBERRUN_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "parallel/WorkerPool.h"
#include "system/EngineOptions.h"

namespace orvmodule::gzip {

// One Extract call's member runs; its workers are joined when it goes.
// Memory: one batch of members' input and output (at most 4 MiB each) and an inflate state per
// worker. Thread safety: none; the reader and writer are used on the caller's thread only.
class MemberRun {
 public:
  explicit MemberRun(const EngineOptions& options);
  ~MemberRun();
  MemberRun(const MemberRun&) = delete;
  MemberRun& operator=(const MemberRun&) = delete;

  // From the reader's position, decodes the plain BGZF members that follow (the header holds
  // only the "BC" field) in batches on the workers and writes their bytes in order. Stops before
  // the first one that is not such a member, or does not decode and check: the caller's loop
  // decodes that one, so its result and bytes are the one-thread decoder's. `*members` is how
  // many were decoded; the reader stands after the last of them. Returns only host failures.
  HRESULT Decode(InStreamReader& reader, ItemWriter& writer, uint64_t* members);

 private:
  struct Member;

  bool Ready();

  EngineOptions options_;
  bool refused_ = false;  // fewer than two workers allowed or started
  std::unique_ptr<WorkerPool> pool_;
  std::vector<uint8_t> input_;
  std::vector<Member> members_;
};

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_MEMBERRUN_H_
