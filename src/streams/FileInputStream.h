// FileInputStream: the archive input stream over a file, with its size and properties.
#ifndef SRC_STREAMS_FILEINPUTSTREAM_H_
#define SRC_STREAMS_FILEINPUTSTREAM_H_

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/FileHandle.h"

// Reads an open file for the archive handler: IInStream (the primary interface, also answering
// for IUnknown), IStreamGetSize, IStreamGetProps and IStreamGetProps2, one object with one
// reference count. A Read moves at most one chunk (FileHandle::kChunkLimit); the caller asks
// again for the rest.
//
// Ownership: created with count 0; the creator takes the first reference, and the last Release
// destroys the object, which closes the file. The creator opens the file through File().
// Thread safety: none; used on one thread.
class FileInputStream final
    : public ComObject<IInStream, IStreamGetSize, IStreamGetProps, IStreamGetProps2> {
 public:
  FileInputStream() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;
  HRESULT STDMETHODCALLTYPE GetSize(UInt64* size) override;
  HRESULT STDMETHODCALLTYPE GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime,
                                     FILETIME* mTime, UInt32* attrib) override;
  HRESULT STDMETHODCALLTYPE GetProps2(CStreamFileProps* props) override;

  // The file under the stream, for OpenForReading.
  FileHandle& File() { return file_; }

 private:
  ~FileInputStream() override = default;

  FileHandle file_;
};

#endif  // SRC_STREAMS_FILEINPUTSTREAM_H_
