// orv7z file, xz and folder: archives decompressed to an output file or into a folder by the
// library's file functions.
#include <string>

#include "Orv7ZipIntf.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/LibraryOutput.h"

namespace orv7z {

// Runs the three modes whose format is named by the user or fixed by the command, not detected
// from the archive's bytes. Each one rejects unusable arguments, opens the archive through
// ArchiveInput, then passes a library call to RunToFile or RunToFolder, whose result is the exit
// status.
int RunFileCommand(const Options& options, std::span<const std::string> arguments) {
  const ArchiveFormat* format = FormatNamed(arguments[0]);
  if (format == nullptr)
    return UsageError("file mode decompresses " + FormatNames() + ", not '" + arguments[0] + "'");
  // Refused before Open, so standard input is not first copied to a scratch file for nothing.
  if (!format->single_item && arguments[2] == "-") {
    return UsageError("the items of a " + std::string(format->name) +
                      " file cannot go to standard output");
  }
  ArchiveInput input;
  if (const int status = input.Open(arguments[1]); status != 0)
    return status;
  const auto type = static_cast<Orv7ZiplibIntf::CompressionType>(format->value);
  // The output is given twice because RunToFile takes the path to write and the name to report
  // separately; ExtractSingleItem passes a staged path first, whereas here both are the same.
  return RunToFile(options, input, *format, arguments[2], arguments[2],
                   [type](const WCHAR* archive, WCHAR* output) {
                     return Orv7ZiplibIntf::UncompressUsing7ZToFile(archive, type, output);
                   });
}

int RunXzCommand(const Options& options, std::span<const std::string> arguments) {
  ArchiveInput input;
  if (const int status = input.Open(arguments[0]); status != 0)
    return status;
  return RunToFile(options, input, *FormatNamed("xz"), arguments[1], arguments[1], UncompressXZ);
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
