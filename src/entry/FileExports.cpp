// The exported file and folder entry points.
#include "Orv7ZipIntf.h"
#include "entry/FileRun.h"
#include "entry/FileRunLock.h"
#include "fs/DirectoryChain.h"
#include "interfaces/ArchiveFormats.h"

namespace Orv7ZiplibIntf {

int UncompressUsing7ZToFile(const WCHAR* archivePath, CompressionType type, WCHAR* outputFilePath) {
  const ArchiveFormat* format = FormatOfValue(type);
  if (format == nullptr)
    return 0;
  const FileRunLock lock;
  return RunToFiles(lock, archivePath, format->class_id, outputFilePath, /*folder_path=*/nullptr);
}

int UncompressUsing7ZToFolder(const WCHAR* archivePath, CompressionType type, WCHAR* folderPath) {
  if (folderPath == nullptr)
    return 0;
  // Taken before the folder is looked up or made: a relative folder path means the host's
  // working directory, which another run may be holding elsewhere.
  const FileRunLock lock;
  // Nothing can be extracted into a folder that is not there and cannot be made.
  if (_waccess(folderPath, 0) != 0 && !CreateDirectoryChain(folderPath))
    return 1;
  // A folder takes the items of a format with paths; one without a path has no place in it.
  const ArchiveFormat* format = FormatOfValue(type);
  if (format == nullptr || format->single_item)
    return 0;
  return RunToFiles(lock, archivePath, format->class_id, /*output_file_path=*/nullptr, folderPath);
}

}  // namespace Orv7ZiplibIntf

int UncompressXZ(const WCHAR* archivePath, WCHAR* outputFilePath) {
  const FileRunLock lock;
  return RunToFiles(lock, archivePath, kClsidXzHandler, outputFilePath, /*folder_path=*/nullptr);
}
