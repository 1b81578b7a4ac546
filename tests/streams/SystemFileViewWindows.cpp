// streamtest::ViewOf over GetFileInformationByHandle.
#include <windows.h>

#include "StreamTestUtil.h"

namespace streamtest {

// Fills a SystemFileView from an open handle, joining the two halves of the file index into one
// 64-bit id.
SystemFileView ViewOf(const std::filesystem::path& path) {
  // Asks for attributes only and shares everything, so it can open a file that a stream still
  // holds. The backup flag lets directories open too.
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
  // Closes the handle before the result is tested, so a failed query does not leak it.
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  if (!ok) {
    ADD_FAILURE() << "GetFileInformationByHandle failed: " << path;
    return {};
  }
  SystemFileView view;
  view.creation_time = Units(info.ftCreationTime);
  view.access_time = Units(info.ftLastAccessTime);
  view.write_time = Units(info.ftLastWriteTime);
  view.volume = info.dwVolumeSerialNumber;
  view.file_id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  view.links = info.nNumberOfLinks;
  return view;
}

}  // namespace streamtest
