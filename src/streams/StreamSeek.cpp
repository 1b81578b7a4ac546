// SeekFile: the Seek operation that the file input and output streams share.
#include "streams/StreamSeek.h"

#include "common/HResult.h"

HRESULT SeekFile(FileHandle& file, Int64 offset, UInt32 origin, UInt64* new_position) {
  if (origin > FILE_END)
    return STG_E_INVALIDFUNCTION;
  UInt64 position = 0;
  if (!file.MovePointer(offset, origin, &position))
    return HResultFromLastError();
  if (new_position != nullptr)
    *new_position = position;
  return S_OK;
}
