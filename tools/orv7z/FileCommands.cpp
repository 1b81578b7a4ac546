// orv7z file, xz and folder: archives decompressed to an output file or into a folder by the
// library's file functions.
#include <string>

#include "Orv7ZipIntf.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/LibraryOutput.h"

namespace orv7z {

int RunFileCommand(const Options& options, std::span<const std::string> arguments) {
  const int format = FormatValue(arguments[0]);
  if (format == 0) {
    return UsageError("file mode decompresses xz, zip or gzip, not '" + arguments[0] + "'");
  }
  if (format == Orv7ZiplibIntf::CompressionTypeZip && arguments[2] == "-")
    return UsageError("the items of a zip file cannot go to standard output");
  ArchiveInput input;
  if (const int status = input.Open(arguments[1]); status != 0)
    return status;
  const Format tool_format = format == Orv7ZiplibIntf::CompressionTypeXz     ? Format::kXz
                             : format == Orv7ZiplibIntf::CompressionTypeGzip ? Format::kGzip
                                                                             : Format::kZip;
  return RunToFile(options, input, tool_format, arguments[2], arguments[2],
                   [format](const WCHAR* archive, WCHAR* output) {
                     return Orv7ZiplibIntf::UncompressUsing7ZToFile(
                         archive, static_cast<Orv7ZiplibIntf::CompressionType>(format), output);
                   });
}

int RunXzCommand(const Options& options, std::span<const std::string> arguments) {
  ArchiveInput input;
  if (const int status = input.Open(arguments[0]); status != 0)
    return status;
  return RunToFile(options, input, Format::kXz, arguments[1], arguments[1], UncompressXZ);
}

int RunFolderCommand(const Options& options, std::span<const std::string> arguments) {
  if (arguments[1] == "-")
    return UsageError("a folder cannot be standard output");
  ArchiveInput input;
  if (const int status = input.Open(arguments[0]); status != 0)
    return status;
  return RunToFolder(options, input, arguments[1], [](const WCHAR* archive, WCHAR* folder) {
    return Orv7ZiplibIntf::UncompressUsing7ZToFolder(archive, Orv7ZiplibIntf::CompressionTypeZip,
                                                     folder);
  });
}

}  // namespace orv7z
