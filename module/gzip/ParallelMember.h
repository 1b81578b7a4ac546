// The gzip handler's use of the parallel inflate: a large member's deflate data on several cores.
#ifndef MODULE_GZIP_PARALLELMEMBER_H_
#define MODULE_GZIP_PARALLELMEMBER_H_

#include <memory>

#include "codecs/InflateDecoder.h"
#include "gzip/GzipHeader.h"
#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "parallel/ParallelDeflate.h"
#include "system/EngineOptions.h"

namespace orvmodule::gzip {

enum class ParallelMemberEnd {
  kResumed,    // `decoder` goes on from where the parallel part stopped
  kOk,         // the member decoded and its trailer matched
  kCrcError,   // its trailer's CRC-32 does not match
  kDataError,  // its trailer's size (modulo 2^32) does not match
  kTruncated,  // the input ends inside the trailer
};

// Decodes members of one Extract call; its workers are joined when it is destroyed.
// The decision is made per member: by the member's size where its header states it (BGZF), so
// that a file of small members never starts the parallel path; else by the input left in the
// file and a probe: ISA-L decodes the member's first chunk of input into scratch, and a member
// that ends there, or inflates more than 8 to 1 (a disk image's zeros), stays on one thread. Once a
// member of the file turned out small, the members after it of unknown size stay on one thread
// (files of many members are made of members alike). Memory: the probe's 1 MiB of input and 4 MiB
// of output and an inflate state, taken at the first probe. Thread safety: none; the reader and
// writer are used on the caller's thread only.
class ParallelMembers {
 public:
  explicit ParallelMembers(const EngineOptions& options) : parallel_(options), options_(options) {}

  // Decodes the member whose deflate data starts at the reader's position (`header` its header)
  // when it is large enough to gain, else leaves everything as it is and sets kResumed with
  // `decoder` reset. After kResumed the caller's one-thread loop continues with `decoder`;
  // otherwise the reader is just past the member's trailer. `*produced` is the count of bytes
  // written.
  HRESULT Decode(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                 const GzipHeader& header, uint64_t* produced, ParallelMemberEnd* end);
  // The caller's loop ended the member's deflate data with the reader at `position`.
  void MemberEnded(uint64_t position);

 private:
  enum class ProbeResult { kParallel, kEnds, kInflatesFar, kInflatesLittle };
  // Whether the member from the reader's position ends within its first chunk of input, or
  // inflates more than 8 to 1 there, or hardly at all (stored blocks); the reader is put back.
  HRESULT Probe(InStreamReader& reader, ProbeResult* result);

  ParallelDeflate parallel_;
  const EngineOptions options_;
  std::unique_ptr<InflateDecoder> probe_;
  std::unique_ptr<uint8_t[]> probe_in_;
  std::unique_ptr<uint8_t[]> probe_out_;
  uint64_t member_start_ = 0;
  bool small_member_seen_ = false;
};

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_PARALLELMEMBER_H_
