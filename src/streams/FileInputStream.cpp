// FileInputStream: reading, seeking and describing the archive file for the archive handler.
#include "streams/FileInputStream.h"

#include "common/HResult.h"
#include "streams/StreamSeek.h"

namespace {

// Presents one open file to the archive handler as a readable, seekable stream with size and
// property queries. Reads and size queries go through the FileHandle member, while property
// queries pass its raw handle to the system. Failures there become an HRESULT taken from the
// thread's last error, so no other system call may come in between.
uint64_t Join(DWORD high, DWORD low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

HRESULT FileInputStream::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  // Each interface base carries its own IUnknown, so kIidUnknown must give the same IInStream
  // pointer every time for callers to compare identity.
  if (iid == kIidUnknown || iid == kIidInStream) {
    *object = static_cast<IInStream*>(this);
  } else if (iid == kIidStreamGetSize) {
    *object = static_cast<IStreamGetSize*>(this);
  } else if (iid == kIidStreamGetProps) {
    *object = static_cast<IStreamGetProps*>(this);
  } else if (iid == kIidStreamGetProps2) {
    *object = static_cast<IStreamGetProps2*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT FileInputStream::Read(void* data, UInt32 size, UInt32* processedSize) {
  UInt32 done = 0;
  // A 10 MiB request yields at most 4 MiB and still returns S_OK; at the end of the file the count
  // is 0, also with S_OK.
  const bool ok = file_.ReadChunk(data, size, &done);
  if (processedSize != nullptr)
    *processedSize = done;
  return ok ? S_OK : HResultFromLastError();
}

HRESULT FileInputStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
  return SeekFile(file_, offset, seekOrigin, newPosition);
}

HRESULT FileInputStream::GetSize(UInt64* size) {
  return file_.QueryFileSize(size) ? S_OK : HResultFromLastError();
}

// A failed query is reported through the same mapping as every other stream operation: the bare
// system error number would read as a success code (and 0 as plain success) to the handler.
HRESULT FileInputStream::GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime, FILETIME* mTime,
                                  UInt32* attrib) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file_.Get(), &info))
    return HResultFromLastError();
  // Each result is optional here, whereas GetProps2 needs a non-null props.
  if (size != nullptr)
    *size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  if (cTime != nullptr)
    *cTime = info.ftCreationTime;
  if (aTime != nullptr)
    *aTime = info.ftLastAccessTime;
  if (mTime != nullptr)
    *mTime = info.ftLastWriteTime;
  if (attrib != nullptr)
    *attrib = info.dwFileAttributes;
  return S_OK;
}

HRESULT FileInputStream::GetProps2(CStreamFileProps* props) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file_.Get(), &info))
    return HResultFromLastError();
  props->Size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  props->VolID = info.dwVolumeSerialNumber;
  // High 1 and low 2 join to 0x100000002; the index fills 64 bits, so the upper half is zero.
  props->FileID_Low = Join(info.nFileIndexHigh, info.nFileIndexLow);
  props->FileID_High = 0;
  props->NumLinks = 1;
  props->Attrib = info.dwFileAttributes;
  props->CTime = info.ftCreationTime;
  props->ATime = info.ftLastAccessTime;
  props->MTime = info.ftLastWriteTime;
  return S_OK;
}
