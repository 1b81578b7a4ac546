// Item names, times, attributes and results as list and test print them.
#include "orv7z/ItemText.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "orv7z/Formats.h"

namespace orv7z {
namespace {

// 100 ns units from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;

}  // namespace

std::string ItemName(const ArchiveItem& item, const ArchiveInput& input,
                     const ArchiveFormat& format) {
  // A path that is present but empty still counts as a path: an empty folder path prints as "/",
  // and an empty file path stays empty.
  if (item.path) {
    // A folder ends in "/", as unzip and bsdtar show it.
    if (item.folder && (item.path->empty() || item.path->back() != '/'))
      return *item.path + "/";
    return *item.path;
  }
  if (input.FromStandardInput())
    return input.Name();
  // The argument's name: a spooled stream's copy has a name of its own, or none.
  const std::u8string file_name = std::filesystem::u8path(input.Name()).filename().u8string();
  const std::string archive_name(file_name.begin(), file_name.end());
  // A name that has none of the format's suffixes is shown whole.
  return OutputName(format, archive_name).value_or(archive_name);
}

std::string TimeText(const ArchiveItem& item) {
  if (!item.modified)
    return "-";
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t ticks =
      (static_cast<uint64_t>(item.modified->dwHighDateTime) << 32) | item.modified->dwLowDateTime;
  // The subtraction below is unsigned, so an earlier time would wrap to a huge one.
  if (ticks < kUnixEpochInFileTime)
    return "-";
  // Whole seconds only: 15000000 ticks past the epoch give 1, shown as 1970-01-01 00:00:01.
  const std::time_t seconds = static_cast<std::time_t>((ticks - kUnixEpochInFileTime) / 10000000);
  const std::tm* utc = std::gmtime(&seconds);
  char text[32];
  // gmtime gives null for a time it can't represent, and strftime gives 0 when the text doesn't
  // fit.
  if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", utc) == 0)
    return "-";
  return text;
}

std::string AttributeText(const ArchiveItem& item) {
  if (!item.attributes)
    return "-";
  const uint32_t attributes = *item.attributes;
  // This flag decides how the rest is read. For 0x81A48000 the high half is 0x81A4, octal 100644:
  // a type other than folder or link gives '-', and the low nine bits give "rw-r--r--".
  if ((attributes & 0x8000) != 0) {
    const uint32_t mode = attributes >> 16;
    const uint32_t type = mode & 0170000;
    std::string text(1, type == 0040000 ? 'd' : type == 0120000 ? 'l' : '-');
    static const char kLetters[] = "rwxrwxrwx";
    // Goes from the owner's read bit (0400) down to the others' execute bit (0001); set-user-ID,
    // set-group-ID and sticky bits are not shown.
    for (int bit = 0; bit < 9; ++bit)
      text += (mode & (0400u >> bit)) != 0 ? kLetters[bit] : '-';
    return text;
  }
  struct Bit {
    uint32_t mask;
    char letter;
  };
  // The table's order is the order of the letters, not of the masks: 0x21 prints ".R..A".
  static const Bit kBits[] = {{0x10, 'D'}, {0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x20, 'A'}};
  std::string text;
  for (const Bit& bit : kBits)
    text += (attributes & bit.mask) != 0 ? bit.letter : '.';
  return text;
}

std::string OperationResultText(int32_t result) {
  switch (result) {
    case kOpResultOk:
      return "OK";
    case kOpResultUnsupportedMethod:
      return "Unsupported Method";
    case kOpResultDataError:
      return "Data Error";
    case kOpResultCrcError:
      return "CRC Failed";
    case kOpResultUnavailable:
      return "Unavailable data";
    case kOpResultUnexpectedEnd:
      return "Unexpected end of data";
    case kOpResultDataAfterEnd:
      return "Data after the end of the payload";
    case kOpResultIsNotArc:
      return "Not an archive";
    case kOpResultHeadersError:
      return "Headers Error";
    case kOpResultWrongPassword:
      return "Wrong password";
  }
  // A code without a case above keeps its number, so it can still be looked up.
  return "Error #" + std::to_string(result);
}

}  // namespace orv7z
