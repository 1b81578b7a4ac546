// orv7z file, xz and folder: archive files decompressed to an output file or into a folder.
#include <cstdio>
#include <string>

#include "Orv7ZipIntf.h"
#include "orv7z/Commands.h"

namespace orv7z {
namespace {

// The UTF-16 form of a UTF-8 argument; a byte that starts no valid sequence is taken as the
// character of the same value.
std::basic_string<WCHAR> WidePath(const std::string& utf8) {
  std::basic_string<WCHAR> wide;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    bool valid = length != 0 && i + length <= utf8.size();
    char32_t code_point = length == 1 ? lead : (lead & (0x7F >> length));
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (!valid) {
      wide.push_back(static_cast<WCHAR>(lead));
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      code_point -= 0x10000;
      wide.push_back(static_cast<WCHAR>(0xD800 + (code_point >> 10)));
      wide.push_back(static_cast<WCHAR>(0xDC00 + (code_point & 0x3FF)));
    } else {
      wide.push_back(static_cast<WCHAR>(code_point));
    }
    i += length;
  }
  return wide;
}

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
