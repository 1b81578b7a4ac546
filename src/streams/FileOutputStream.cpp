// FileOutputStream: writing, seeking, sizing and closing an extracted file.
#include "streams/FileOutputStream.h"

#include "common/HResult.h"
#include "streams/StreamSeek.h"

// Passes the handler's writes, seeks and size changes to one output file, which must be opened
// through File() first and is finished with CloseOutput.
HRESULT FileOutputStream::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (!(iid == kIidUnknown || iid == kIidOutStream))
    return E_NOINTERFACE;
  *object = static_cast<IOutStream*>(this);
  AddRef();
  return S_OK;
}

HRESULT FileOutputStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
  UInt32 done = 0;
  // Success can still mean a short count, when the system accepts nothing more.
  const bool ok = file_.WriteInChunks(data, size, &done);
  if (processedSize != nullptr)
    *processedSize = done;
  return ok ? S_OK : HResultFromLastError();
}

HRESULT FileOutputStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
  return SeekFile(file_, offset, seekOrigin, newPosition);
}

HRESULT FileOutputStream::SetSize(UInt64 newSize) {
  // SetEndAt moves the position, so it is saved first: at position 100, SetSize(40) leaves 40
  // bytes and returns to 100.
  UInt64 position = 0;
  if (!file_.MovePointer(0, FILE_CURRENT, &position))
    return E_FAIL;
  if (!file_.SetEndAt(newSize))
    return E_FAIL;
  UInt64 back = 0;
  if (!file_.MovePointer(static_cast<Int64>(position), FILE_BEGIN, &back))
    return E_FAIL;
  return S_OK;
}

HRESULT FileOutputStream::CloseOutput() {
  return file_.CloseFile() ? S_OK : HResultFromLastError();
}
