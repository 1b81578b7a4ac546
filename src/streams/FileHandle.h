// FileHandle: one open file of the system, read and written in chunks of at most 4 MiB.
#ifndef SRC_STREAMS_FILEHANDLE_H_
#define SRC_STREAMS_FILEHANDLE_H_

#include <cstdint>

#include "common/UniqueHandle.h"
#include "interfaces/SystemApi.h"

// Owns one system file handle, or none (INVALID_HANDLE_VALUE). Every operation reports success as
// a boolean and leaves the reason of a failure in the thread's last error.
//
// No single read or write request to the system exceeds kChunkLimit bytes: ReadChunk reads at
// most one chunk, WriteInChunks splits a larger buffer into several requests.
//
// Ownership: the handle is closed by CloseFile, by the next Open/Create, or by the destructor,
// which ignores a failure to close and keeps the caller's last error. A failed close ends the
// handle all the same (it is never closed twice) and is reported.
// Thread safety: none; an object is used on one thread.
class FileHandle {
 public:
  static constexpr uint32_t kChunkLimit = 0x400000;

  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing regular file for reading; others may read it but not write it. Anything
  // else (a FIFO, a device) is refused with ERROR_BAD_FILE_TYPE, as an archive must be a file
  // that can be read again and measured. Closes the open file first and fails, opening nothing,
  // when that close fails.
  bool OpenForReading(LPCWSTR path);
  // Creates a file for writing as `disposition` says (CREATE_ALWAYS: a new or emptied file);
  // others may only read it. Closes the open file first, as OpenForReading does.
  bool CreateForWriting(LPCWSTR path, DWORD disposition);
  // Creates the new file `name` in the folder `folder` for writing, with no link followed;
  // ERROR_FILE_EXISTS when anything stands there. Others may only read it. Closes first, as
  // OpenForReading does.
  bool CreateBeneath(HANDLE folder, LPCWSTR name);
  // Opens `path` for writing as a shell redirection does: a link is followed, a device or pipe
  // is written to as it is, and a disk file is emptied (or made when missing). Closes first.
  bool OpenToWriteThrough(LPCWSTR path);
  // True when no file is open or it closed; false when the close failed. No file is open after.
  bool CloseFile();
  bool IsOpen() const { return handle_.IsValid(); }

  // The file's length in bytes.
  bool QueryFileSize(uint64_t* size);
  // One read of at most kChunkLimit bytes; *bytes_read is what the system reports, also on
  // failure (0 when it reports nothing). A short or empty read at the end of the file succeeds.
  bool ReadChunk(void* buffer, uint32_t size, uint32_t* bytes_read);
  // Writes `size` bytes in requests of at most kChunkLimit bytes. Stops with true when the
  // system writes nothing; *bytes_written counts what was written, also on failure.
  bool WriteInChunks(const void* buffer, uint32_t size, uint32_t* bytes_written);
  // Moves the file position by `offset` from `origin` (FILE_BEGIN, FILE_CURRENT or FILE_END)
  // and reports the new position from the start.
  bool MovePointer(int64_t offset, DWORD origin, uint64_t* new_position);
  // Cuts or extends the file to `position` bytes; the file position is left there.
  bool SetEndAt(uint64_t position);
  // Sets the last-modification time and leaves the other times alone.
  bool SetLastWriteTime(const FILETIME& time);

  // The system handle, for the calls that this class does not wrap (INVALID_HANDLE_VALUE when
  // no file is open). Stays owned by this object.
  HANDLE Get() const { return handle_.Get(); }

 private:
  bool Open(LPCWSTR path, DWORD access, DWORD disposition);

  UniqueFileHandle handle_;
};

#endif  // SRC_STREAMS_FILEHANDLE_H_
