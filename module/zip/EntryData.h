// The steps of one entry's extraction that the streamed and the decoded-ahead paths share:
// finding its data from the local header, the decode loop's end conditions, and the result.
#ifndef MODULE_ZIP_ENTRYDATA_H_
#define MODULE_ZIP_ENTRYDATA_H_

#include <cstddef>
#include <cstdint>

#include "codecs/Decoder.h"
#include "interfaces/ArchiveInterfaces.h"
#include "zip/ByteSource.h"
#include "zip/ZipEntry.h"

namespace orvmodule::zip {

// Where an entry's data lies, once its local header agrees with the directory.
struct EntryData {
  uint64_t position = 0;    // of the first data byte (an encryption header's, if any)
  uint64_t packed = 0;      // the data's length, as the directory states it
  uint16_t local_time = 0;  // the local header's DOS time
};

// Reads `entry`'s local header from `source` (whose offsets are the archive's plus
// `offset_shift`) and checks it against the directory. S_OK with `*op_result` kOpResultOk and
// `*data` set, or S_OK with the entry's failing result; a failure only for a read of `source`.
HRESULT LocateEntryData(ByteSource& source, uint64_t offset_shift, const ZipEntry& entry,
                        EntryData* data, Int32* op_result);

// How many bytes from `position` lie before `data_end` (the central directory) and the source's
// end: entry data is never read past them.
uint64_t BytesBefore(const ByteSource& source, uint64_t data_end, uint64_t position);

// The pieces in which both paths hand a decoder an entry's data and room for its output. A
// decoder meeting damaged data may have written bytes past the damage that depend on where its
// input and output were cut (ISA-L does), so both paths cut them at the same places: what a
// failed entry leaves is then the same bytes either way.
constexpr size_t kDecodeInputPieceBytes = 256 * 1024;
constexpr size_t kDecodeOutputPieceBytes = 1024 * 1024;

// The output room for a decoder call after `produced` of at most `max_output` bytes: one byte
// more than is left, so that too long an output shows, and never more than one output piece.
size_t DecodeOutputRoom(uint64_t max_output, uint64_t produced);

// How a data loop ended, before the size and CRC checks.
enum class DataEnd { kStreamEnd, kInputEnd, kDataError, kUnsupported, kTooLong };
struct DataOutcome {
  DataEnd end = DataEnd::kInputEnd;
  bool short_read = false;  // the source ended before the bytes it was to hold
  uint64_t produced = 0;
  uint32_t crc = 0;
};

// Whether a decoder call that returned `status`, took `used` and made `made` bytes ends the
// loop, and how (`*end`). `input_left` is the input it was given and did not take; `in_final`,
// whether that was the last of the entry's data.
bool DecodeStepEnds(DecodeStatus status, size_t used, size_t made, size_t input_left, bool in_final,
                    DataEnd* end);

// The operation result of an entry whose data ended with `outcome`; `truncated` when the source
// held fewer bytes than the directory states.
Int32 DataResult(const DataOutcome& outcome, bool truncated, const ZipEntry& entry);

// Decodes the whole of an entry's data, `size` bytes at `in` that the caller holds, into `out`,
// which has room for `max_output` + 1 bytes; more output than `max_output` ends it as too long.
// The same outcome and bytes as the streamed loop over the same bytes: the input goes to the
// decoder in the streamed loop's pieces, with the same output room.
void DecodeInMemory(Decoder& decoder, const uint8_t* in, size_t size, uint64_t max_output,
                    uint8_t* out, DataOutcome* outcome);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ENTRYDATA_H_
