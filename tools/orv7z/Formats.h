// The archive formats as orv7z uses them: found from a file's first bytes, listed in messages,
// and a single-item archive's output named from its own name, as unxz and gunzip do. The formats
// themselves are the one table of interfaces/ArchiveFormats.h.
#ifndef TOOLS_ORV7Z_FORMATS_H_
#define TOOLS_ORV7Z_FORMATS_H_

#include <cstdio>
#include <optional>
#include <string>

#include "interfaces/ArchiveFormats.h"

namespace orv7z {

// Reads the first bytes of `file` and detects its format (null: none); leaves the file at its
// start.
const ArchiveFormat* DetectFormatOfFile(std::FILE* file);

// The names of the formats, "xz, gzip or zip"; only those of one item when `single_item_only`.
std::string FormatNames(bool single_item_only = false);

// The output name of a single-item archive named `archive_name` (a file name, without folder):
// the name with the first of the format's suffixes that it ends in (regardless of case) replaced
// (".txz" and ".tgz" become ".tar", ".xz" and ".gz" go); none when the name has no such suffix or
// nothing before it.
std::optional<std::string> OutputName(const ArchiveFormat& format, const std::string& archive_name);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_FORMATS_H_
