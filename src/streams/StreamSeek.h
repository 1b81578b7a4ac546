// SeekFile: the Seek operation that the file input and output streams share.
#ifndef SRC_STREAMS_STREAMSEEK_H_
#define SRC_STREAMS_STREAMSEEK_H_

#include "interfaces/ArchiveInterfaces.h"
#include "streams/FileHandle.h"

// Moves `file`'s position by `offset` from origin 0 (start), 1 (current) or 2 (end) and writes
// the new position to `new_position` when given. An origin above 2 gives STG_E_INVALIDFUNCTION
// without asking the system; a failed move gives HResultFromLastError and writes nothing.
HRESULT SeekFile(FileHandle& file, Int64 offset, UInt32 origin, UInt64* new_position);

#endif  // SRC_STREAMS_STREAMSEEK_H_
