// FileHandle: opening, chunked reading and writing, positioning, sizing and dating of a file.
#include "streams/FileHandle.h"

#include <algorithm>

#include "orvplatform/BeneathApi.h"

bool FileHandle::Open(LPCWSTR path, DWORD access, DWORD disposition) {
  if (!CloseFile())
    return false;
  handle_ = UniqueFileHandle(CreateFileW(path, access, FILE_SHARE_READ,
                                         /*lpSecurityAttributes=*/nullptr, disposition,
                                         FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
  return IsOpen();
}

bool FileHandle::OpenForReading(LPCWSTR path) {
  if (!Open(path, GENERIC_READ, OPEN_EXISTING))
    return false;
  if (GetFileType(handle_.Get()) == FILE_TYPE_DISK)
    return true;
  CloseFile();
  SetLastError(ERROR_BAD_FILE_TYPE);
  return false;
}

bool FileHandle::CreateForWriting(LPCWSTR path, DWORD disposition) {
  return Open(path, GENERIC_WRITE, disposition);
}

bool FileHandle::CreateBeneath(HANDLE folder, LPCWSTR name) {
  if (!CloseFile())
    return false;
  handle_ = UniqueFileHandle(OrvCreateFileBeneath(folder, name, GENERIC_WRITE, FILE_SHARE_READ));
  return IsOpen();
}

bool FileHandle::OpenToWriteThrough(LPCWSTR path) {
  if (!Open(path, GENERIC_WRITE, OPEN_ALWAYS))
    return false;
  // Only a disk file has a length to cut; a device or pipe refuses it.
  if (GetFileType(handle_.Get()) == FILE_TYPE_DISK && !SetEndAt(0)) {
    CloseFile();
    return false;
  }
  return true;
}

bool FileHandle::CloseFile() {
  return handle_.Close();
}

bool FileHandle::QueryFileSize(uint64_t* size) {
  // A low half of 0xFFFFFFFF is also a valid length; only a fresh error marks a failure, so a
  // stale one from an earlier call must not count.
  SetLastError(ERROR_SUCCESS);
  DWORD high = 0;
  const DWORD low = GetFileSize(handle_.Get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
    return false;
  *size = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

bool FileHandle::ReadChunk(void* buffer, uint32_t size, uint32_t* bytes_read) {
  DWORD done = 0;
  const BOOL ok = ReadFile(handle_.Get(), buffer, std::min(size, kChunkLimit), &done,
                           /*lpOverlapped=*/nullptr);
  *bytes_read = done;
  return ok != FALSE;
}

bool FileHandle::WriteInChunks(const void* buffer, uint32_t size, uint32_t* bytes_written) {
  *bytes_written = 0;
  const auto* next = static_cast<const BYTE*>(buffer);
  uint32_t remaining = size;
  for (;;) {
    DWORD done = 0;
    const BOOL ok = WriteFile(handle_.Get(), next, std::min(remaining, kChunkLimit), &done,
                              /*lpOverlapped=*/nullptr);
    *bytes_written += done;
    if (!ok)
      return false;
    // A system that accepts nothing would otherwise be asked forever.
    if (done == 0)
      return true;
    next += done;
    remaining -= done;
    if (remaining == 0)
      return true;
  }
}

bool FileHandle::MovePointer(int64_t offset, DWORD origin, uint64_t* new_position) {
  LONG high = static_cast<LONG>(static_cast<uint64_t>(offset) >> 32);
  // As for the size: a low half of 0xFFFFFFFF is a valid position unless the call set an error.
  SetLastError(ERROR_SUCCESS);
  const DWORD low = SetFilePointer(handle_.Get(), static_cast<LONG>(static_cast<uint32_t>(offset)),
                                   &high, origin);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
    return false;
  *new_position = (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
  return true;
}

bool FileHandle::SetEndAt(uint64_t position) {
  uint64_t reached = 0;
  if (!MovePointer(static_cast<int64_t>(position), FILE_BEGIN, &reached))
    return false;
  if (reached != position)
    return false;
  return SetEndOfFile(handle_.Get()) != FALSE;
}

bool FileHandle::SetLastWriteTime(const FILETIME& time) {
  return SetFileTime(handle_.Get(), /*lpCreationTime=*/nullptr, /*lpLastAccessTime=*/nullptr,
                     &time) != FALSE;
}
