// FileOutputStream: the output stream to one extracted file.
#ifndef SRC_STREAMS_FILEOUTPUTSTREAM_H_
#define SRC_STREAMS_FILEOUTPUTSTREAM_H_

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/FileHandle.h"

// Writes an extracted file for the archive handler through IOutStream (also answering for
// IUnknown). A Write hands the caller's buffer to the system in requests of at most
// FileHandle::kChunkLimit bytes.
//
// Ownership: created with count 0; the creator takes the first reference, and the last Release
// destroys the object, which closes the file if it is still open. The creator creates and dates
// the file through File() and closes it with CloseOutput.
// Thread safety: none; used on one thread.
class FileOutputStream final : public ComObject<IOutStream> {
 public:
  FileOutputStream() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;
  // Cuts or extends the file to `newSize` and keeps the position, even past the new end.
  // E_FAIL on any failure.
  HRESULT STDMETHODCALLTYPE SetSize(UInt64 newSize) override;

  // Closes the file; 0 also when it is already closed.
  HRESULT CloseOutput();

  // The file under the stream, for CreateForWriting and SetLastWriteTime.
  FileHandle& File() { return file_; }

 private:
  ~FileOutputStream() override = default;

  FileHandle file_;
};

#endif  // SRC_STREAMS_FILEOUTPUTSTREAM_H_
