// Decoding of a whole .xz file (streams, padding, what follows) into an item writer.
#ifndef MODULE_XZ_XZFILEDECODER_H_
#define MODULE_XZ_XZFILEDECODER_H_

#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"

namespace orvmodule::xz {

// Decodes every stream from the reader's position to the end of the input and sets
// `*op_result`: 0 when every stream decoded and checked; 2 for corrupt data; 3 when a block's
// check (CRC32, CRC64, SHA-256) does not match; 5 when the input ends inside a stream; 6 when
// bytes other than stream padding and further streams follow; 1 when a stream needs an
// unsupported filter or more memory than kMemLimitStop. Returns a failure only for errors of
// the host's stream or callbacks.
//
// Memory: two 1 MiB buffers plus liblzma's decoder, which stays below kMemLimitThreading.
// Threads: liblzma's worker threads decode blocks; every callback call is made on the calling
// thread.
HRESULT DecodeXzFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result);

// The total decompressed size from the indexes of all streams, read by seeking from the end
// (the footer, then each index). Reads at most about `read_budget` bytes; `*known` is false
// when the indexes cannot be read within it, or are damaged. Host errors are returned.
HRESULT ReadXzUncompressedSize(IInStream* stream, UInt64 read_budget, bool* known, UInt64* size);

}  // namespace orvmodule::xz

#endif  // MODULE_XZ_XZFILEDECODER_H_
