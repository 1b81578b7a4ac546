// How list and test show an item: its name, time, attributes and operation result as text.
#ifndef TOOLS_ORV7Z_ITEMTEXT_H_
#define TOOLS_ORV7Z_ITEMTEXT_H_

#include <cstdint>
#include <string>

#include "interfaces/ArchiveFormats.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/OpenedArchive.h"

namespace orv7z {

// The item's name: its path (a folder's with a final "/"), or for an item without one (xz, gzip)
// the name that unxz and gunzip would give it, else the archive's own file name.
std::string ItemName(const ArchiveItem& item, const ArchiveInput& input,
                     const ArchiveFormat& format);

// "YYYY-MM-DD HH:MM:SS" in UTC, or "-" when the time is unknown or out of range.
std::string TimeText(const ArchiveItem& item);

// "-rw-r--r--" from a Unix mode (attributes with 0x8000 set carry it in their high 16 bits),
// else the DOS bits as "DRHSA" letters ('.' where a bit is clear), or "-" when unknown.
std::string AttributeText(const ArchiveItem& item);

// The text of an operation result of the archive library ("OK", "CRC Failed", ...).
std::string OperationResultText(int32_t result);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_ITEMTEXT_H_
