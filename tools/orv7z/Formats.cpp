// Format detection of a file, the list of format names and output names.
#include "orv7z/Formats.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

namespace orv7z {
namespace {

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size())
    return false;
  // The size check above keeps this start inside the text. With ".xz", "A.XZ" compares its last
  // three characters and matches.
  return std::equal(suffix.begin(), suffix.end(),
                    text.end() - static_cast<ptrdiff_t>(suffix.size()), [](char a, char b) {
                      // The casts matter because tolower is undefined for a negative char, which
                      // bytes of a UTF-8 name can be.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

const ArchiveFormat* DetectFormatOfFile(std::FILE* file) {
  uint8_t head[LongestSignature()] = {};
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::rewind(file);
  // Only the bytes read are passed on, so the zero padding after a short file's data can't count
  // towards a signature.
  return DetectFormat(std::span<const uint8_t>(head, read));
}

std::string FormatNames(bool single_item_only) {
  std::vector<std::string_view> names;
  for (const ArchiveFormat& format : kArchiveFormats) {
    if (format.single_item || !single_item_only)
      names.push_back(format.name);
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // One name gets no separator, two give "a or b", three give "a, b or c".
    if (i != 0)
      text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

std::optional<std::string> OutputName(const ArchiveFormat& format,
                                      const std::string& archive_name) {
  for (const OutputSuffix& suffix : format.suffixes) {
    // The strict comparison refuses a name that is nothing but the suffix, which would leave an
    // empty stem.
    if (archive_name.size() > suffix.from.size() && EndsWithNoCase(archive_name, suffix.from))
      return archive_name.substr(0, archive_name.size() - suffix.from.size()) +
             std::string(suffix.to);
  }
  return std::nullopt;
}

}  // namespace orv7z
