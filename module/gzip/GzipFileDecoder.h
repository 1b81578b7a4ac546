// Decoding of a whole gzip file (every member, then what follows) into an item writer.
#ifndef MODULE_GZIP_GZIPFILEDECODER_H_
#define MODULE_GZIP_GZIPFILEDECODER_H_

#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "system/EngineOptions.h"

namespace orvmodule::gzip {

// Decodes every member from the reader's position to the end of the input with ISA-L's
// inflate, each checked against its trailer (CRC32 and ISIZE), and sets `*op_result`: 0 when all
// decoded and checked; 2 for corrupt deflate data; 3 for a trailer that does not match; 5 when
// the input ends inside a member; 6 when bytes that are not a gzip member follow; 8 for a later
// member's header that is damaged. Returns a failure only for errors of the host's stream or
// callbacks.
//
// A large member is decoded on the workers that `options` allow (parallel/ParallelDeflate.h,
// gzip/ParallelMember.h), as far as that goes, and by ISA-L from there; the workers are joined
// before this returns.
//
// Memory: a 1 MiB input and a 4 MiB output buffer and one inflate state (about 100 KiB), whatever
// the input; the probe of ParallelMember.h (5 MiB); while a large member is decoded in parallel,
// the options' budget (parallel/ParallelDeflate.h; 256 MiB by default).
HRESULT DecodeGzipFile(InStreamReader& reader, ItemWriter& writer, const EngineOptions& options,
                       Int32* op_result);

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_GZIPFILEDECODER_H_
