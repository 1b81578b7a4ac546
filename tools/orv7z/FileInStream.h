// The archive for 7z.dll's handler: IInStream over an open C runtime file, as any host of the
// archive library may write it.
#ifndef TOOLS_ORV7Z_FILEINSTREAM_H_
#define TOOLS_ORV7Z_FILEINSTREAM_H_

#include <cstdio>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace orv7z {

// Reads and seeks in `file`, which it does not own. REQUIRES: the file outlives the stream.
// Thread safety: none; the handler calls it on the caller's thread.
class FileInStream final : public RefCountedObject<FileInStream, IInStream> {
 public:
  explicit FileInStream(std::FILE* file) : file_(file) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;

 private:
  friend RefCountedObject<FileInStream, IInStream>;
  ~FileInStream() = default;

  std::FILE* file_;
};

// The open callback: the tool asks nothing of the handler while it opens, so every report is
// taken as it comes.
class OpenCallback final : public RefCountedObject<OpenCallback, IArchiveOpenCallback> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(const UInt64*, const UInt64*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64*, const UInt64*) override { return S_OK; }

 private:
  friend RefCountedObject<OpenCallback, IArchiveOpenCallback>;
  ~OpenCallback() = default;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_FILEINSTREAM_H_
