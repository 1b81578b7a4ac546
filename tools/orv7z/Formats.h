// The archive formats that orv7z knows: how each is recognised by its first bytes, its handler's
// class, and how a single-item format names its output (as unxz and gunzip do).
#ifndef TOOLS_ORV7Z_FORMATS_H_
#define TOOLS_ORV7Z_FORMATS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "interfaces/ArchiveInterfaces.h"

namespace orv7z {

enum class Format { kXz, kGzip, kZip };

// The format whose signature starts `head` (the file's first bytes; at least 6 for xz), or none.
std::optional<Format> DetectFormat(std::span<const uint8_t> head);

// Reads the first bytes of `file` and detects its format; leaves the file at its start.
std::optional<Format> DetectFormatOfFile(std::FILE* file);

// "xz", "gzip", "zip".
const char* FormatName(Format format);

// The class identifier of the format's handler in 7z.dll.
GUID HandlerClassId(Format format);

// Whether the format holds one item without a path of its own (xz, gzip).
bool IsSingleItem(Format format);

// The output name of a single-item archive named `archive_name` (a file name, without folder):
// the name less ".xz" or ".gz" (".txz" and ".tgz" become ".tar"), matched regardless of case as
// unxz and gunzip do; none when the name has no such suffix or nothing before it.
std::optional<std::string> OutputName(Format format, const std::string& archive_name);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_FORMATS_H_
