// The gzip handler's use of the parallel inflate: a large member's deflate data on every core.
#ifndef MODULE_GZIP_PARALLELMEMBER_H_
#define MODULE_GZIP_PARALLELMEMBER_H_

#include "codecs/InflateDecoder.h"
#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "parallel/ParallelDeflate.h"

namespace orvmodule::gzip {

enum class ParallelMemberEnd {
  kResumed,    // `decoder` goes on from where the parallel part stopped
  kOk,         // the member decoded and its trailer matched
  kCrcError,   // its trailer's CRC-32 does not match
  kDataError,  // its trailer's size (modulo 2^32) does not match
  kTruncated,  // the input ends inside the trailer
};

// Decodes members of one Extract call; its workers are joined when it is destroyed.
// Thread safety: none; the reader and writer are used on the caller's thread only.
class ParallelMembers {
 public:
  // Decodes the member whose deflate data starts at the reader's position when the input left
  // is large enough to gain, else leaves everything as it is and sets kResumed with `decoder`
  // reset. After kResumed the caller's one-thread loop continues with `decoder`; otherwise the
  // reader is just past the member's trailer. `*produced` is the count of bytes written.
  HRESULT Decode(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                 uint64_t* produced, ParallelMemberEnd* end);

 private:
  ParallelDeflate parallel_;
};

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_PARALLELMEMBER_H_
