// orv7z x: the format found from the archive's first bytes, the output named as unxz and
// gunzip name it, a zip file extracted into a folder.
#include <cerrno>
#include <filesystem>
#include <string>

#include "Orv7ZipIntf.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/LibraryOutput.h"
#include "orv7z/System.h"

namespace orv7z {
namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The output file of a single-item archive: standard output for standard input, else the name
// that unxz and gunzip give, beside the archive or in `dest` when given. Empty (with the message
// printed and `*status` set) when there is none.
std::string SingleItemOutput(const std::string& archive, const std::string* dest,
                             const ArchiveFormat& format, int* status) {
  if (archive == "-")
    return "-";
  const std::filesystem::path archive_path = std::filesystem::u8path(archive);
  const std::optional<std::string> name = OutputName(format, Utf8(archive_path.filename()));
  if (!name) {
    *status = UsageError(archive + ": the name has no " + std::string(format.suffixes[0].from) +
                         " suffix to take the output's name from; use 'orv7z file " +
                         std::string(format.name) + " ARCHIVE OUTFILE'");
    return {};
  }
  const std::filesystem::path folder =
      dest != nullptr ? std::filesystem::u8path(*dest) : archive_path.parent_path();
  const std::string output = Utf8(folder / std::filesystem::u8path(*name));
  // As unxz and gunzip do without --force, an existing file is kept.
  if (Exists(output)) {
    *status = FileError(output, EEXIST);
    return {};
  }
  return output;
}

}  // namespace

int RunExtractCommand(const Options& options, std::span<const std::string> arguments) {
  const std::string& archive = arguments[0];
  const std::string* dest = arguments.size() > 1 ? &arguments[1] : nullptr;
  if (dest != nullptr && *dest == "-")
    return UsageError("DEST is a folder; an archive from standard input goes to standard output");
  ArchiveInput input;
  if (const int status = input.Open(archive); status != 0)
    return status;
  const ArchiveFormat* format = DetectFormatOfFile(input.File());
  if (format == nullptr)
    return RunFailed(input.Name(), "not an " + FormatNames() + " archive");
  const auto type = static_cast<Orv7ZiplibIntf::CompressionType>(format->value);
  if (!format->single_item) {
    return RunToFolder(options, input, dest != nullptr ? *dest : std::string("."),
                       [type](const WCHAR* archive_path, WCHAR* folder) {
                         return Orv7ZiplibIntf::UncompressUsing7ZToFolder(archive_path, type,
                                                                          folder);
                       });
  }
  int status = 0;
  const std::string output = SingleItemOutput(archive, dest, *format, &status);
  if (output.empty())
    return status;
  return RunToFile(options, input, *format, output, [type](const WCHAR* archive_path, WCHAR* out) {
    return Orv7ZiplibIntf::UncompressUsing7ZToFile(archive_path, type, out);
  });
}

}  // namespace orv7z
