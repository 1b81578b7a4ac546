// orv7z file, xz and folder: archive files decompressed to an output file or into a folder.
#include <cstdio>
#include <string>

#include "Orv7ZipIntf.h"
#include "orv7z/Commands.h"
#include "orv7z/Utf16Text.h"

namespace orv7z {
namespace {

// The exit status of a run, after ending the library's messages with a line.
int Finish(int result, const std::string& archive_path) {
  if (result == 0)
    return kExitSuccess;
  // The library's messages have no line end of their own.
  std::fputs("\n", stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "orv7z: extracting '%s' failed (result %d)\n", archive_path.c_str(), result);
  return kExitRunFailed;
}

}  // namespace

int RunFileCommand(std::span<const std::string> arguments) {
  const int format = FormatValue(arguments[0]);
  if (format == 0) {
    return UsageError("file mode decompresses xz, zip or gzip, not '" + arguments[0] + "'");
  }
  const auto archive = WidePath(arguments[1]);
  auto output = WidePath(arguments[2]);
  return Finish(
      Orv7ZiplibIntf::UncompressUsing7ZToFile(
          archive.c_str(), static_cast<Orv7ZiplibIntf::CompressionType>(format), output.data()),
      arguments[1]);
}

int RunXzCommand(std::span<const std::string> arguments) {
  const auto archive = WidePath(arguments[0]);
  auto output = WidePath(arguments[1]);
  return Finish(UncompressXZ(archive.c_str(), output.data()), arguments[0]);
}

int RunFolderCommand(std::span<const std::string> arguments) {
  const auto archive = WidePath(arguments[0]);
  auto folder = WidePath(arguments[1]);
  return Finish(Orv7ZiplibIntf::UncompressUsing7ZToFolder(
                    archive.c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data()),
                arguments[0]);
}

}  // namespace orv7z
