// Decoding of a whole .xz file (streams, padding, what follows) into an item writer.
#ifndef MODULE_XZ_XZFILEDECODER_H_
#define MODULE_XZ_XZFILEDECODER_H_

#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "system/EngineOptions.h"

namespace orvmodule::xz {

// Decodes every stream from the reader's position to the end of the input and sets
// `*op_result`: 0 when every stream decoded and checked; 2 for corrupt data; 3 when a block's
// check (CRC32, CRC64, SHA-256) does not match; 5 when the input ends inside a stream; 6 when
// bytes other than stream padding and further streams follow; 1 when a stream needs an
// unsupported filter or more memory than kMemLimitStop. Returns a failure only for errors of
// the host's stream or callbacks, and E_OUTOFMEMORY when even one thread cannot get memory.
//
// Memory: two 1 MiB buffers plus liblzma's decoder, which keeps its threads' memory below
// `engine.memory_budget_bytes` (decoding on fewer threads, or on the caller's alone, where
// blocks need more); one thread's decoder alone may take up to kMemLimitStop.
// Threads: the caller's and up to `engine.workers` of liblzma's, which decode blocks; where
// liblzma cannot start one, the stream is decoded again on the caller's thread alone and only
// the bytes not yet written are written. Every callback call is made on the calling thread.
HRESULT DecodeXzFile(InStreamReader& reader, ItemWriter& writer, const EngineOptions& engine,
                     Int32* op_result);

// The total decompressed size from the indexes of all streams, read by seeking from the end
// (the footer, then each index). Reads at most about `read_budget` bytes; `*known` is false
// when the indexes cannot be read within it, or are damaged. Host errors are returned.
HRESULT ReadXzUncompressedSize(IInStream* stream, UInt64 read_budget, bool* known, UInt64* size);

}  // namespace orvmodule::xz

#endif  // MODULE_XZ_XZFILEDECODER_H_
