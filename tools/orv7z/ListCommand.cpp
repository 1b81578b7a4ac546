// orv7z list: the items of an archive with size, time, attributes and name, and the totals, as
// unzip -l and bsdtar -tv show them.
#include <cerrno>
#include <cstdio>
#include <string>

#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/ItemText.h"
#include "orv7z/OpenedArchive.h"

namespace orv7z {
namespace {

void PrintRow(const std::string& size, const std::string& time, const std::string& attributes,
              const std::string& name) {
  // The widths are minimums: a longer value is not cut but pushes the rest of its row to the
  // right. The name comes last, so its length shifts nothing.
  std::printf("%12s  %-19s  %-10s  %s\n", size.c_str(), time.c_str(), attributes.c_str(),
              name.c_str());
}

}  // namespace

int RunListCommand(const Options&, std::span<const std::string> arguments) {
  ArchiveInput input;
  if (const int status = input.Open(arguments[0]); status != 0)
    return status;
  // Detection rewinds the file, so the handler opened below starts from the first byte.
  const ArchiveFormat* format = DetectFormatOfFile(input.File());
  if (format == nullptr)
    return RunFailed(input.Name(), "not an " + FormatNames() + " archive");
  OpenedArchive archive;
  std::string reason;
  if (!archive.Open(input, *format, &reason))
    return RunFailed(input.Name(), reason);

  // Printed only once the archive is open, so a failed open leaves no header on standard output.
  PrintRow("Size", "Modified (UTC)", "Attributes", "Name");
  PrintRow("------------", "-------------------", "----------", "----");
  uint64_t total = 0;
  bool sizes_known = true;
  const UInt32 count = archive.ItemCount();
  for (UInt32 i = 0; i < count; ++i) {
    const ArchiveItem item = archive.Item(i);
    const std::string name = ItemName(item, input, *format);
    // One item without a size makes the sum meaningless: sizes 10, unknown and 5 add up to 15, but
    // the total row shows "-". An archive without items shows 0 and "0 items".
    sizes_known = sizes_known && item.size.has_value();
    total += item.size.value_or(0);
    PrintRow(item.size ? std::to_string(*item.size) : "-", TimeText(item), AttributeText(item),
             name);
  }
  PrintRow("------------", "", "", "-------");
  PrintRow(sizes_known ? std::to_string(total) : "-", "", "",
           std::to_string(count) + (count == 1 ? " item" : " items"));
  // Rows may still sit in the buffer, so a full disk or closed pipe may first show up in this
  // flush.
  return std::fflush(stdout) == 0 ? kExitSuccess : FileError(DisplayName("-", true), errno);
}

}  // namespace orv7z
