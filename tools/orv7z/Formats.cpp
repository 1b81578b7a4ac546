// Format signatures, handler classes and output names.
#include "orv7z/Formats.h"

#include <algorithm>
#include <cctype>

namespace orv7z {
namespace {

// Recognises an archive by its opening bytes and derives from the resulting Format a name, a
// handler class and the name of the output. Detection walks one constant table and takes the first
// signature that the head starts with; output names come from a suffix table picked by format. No
// state is kept between calls, and the one function that reads a file rewinds it, so that a
// handler can then open it from the start.
struct Signature {
  Format format;
  std::span<const uint8_t> bytes;
};

constexpr uint8_t kXzMagic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr uint8_t kGzipMagic[] = {0x1F, 0x8B};
// A local header first; an empty archive is its end record alone; a spanned one starts with the
// spanning marker.
constexpr uint8_t kZipLocal[] = {'P', 'K', 0x03, 0x04};
constexpr uint8_t kZipEmpty[] = {'P', 'K', 0x05, 0x06};
constexpr uint8_t kZipSpanned[] = {'P', 'K', 0x07, 0x08};

const Signature kSignatures[] = {
    {Format::kXz, kXzMagic},   {Format::kGzip, kGzipMagic}, {Format::kZip, kZipLocal},
    {Format::kZip, kZipEmpty}, {Format::kZip, kZipSpanned},
};

struct Suffix {
  const char* from;
  const char* to;
};

const Suffix kXzSuffixes[] = {{".txz", ".tar"}, {".xz", ""}};
// No name ends in two of these, so their order is free: "a.tgz" ends in "tgz", which is not ".gz".
const Suffix kGzipSuffixes[] = {{".tgz", ".tar"}, {".taz", ".tar"}, {".gz", ""}, {"-gz", ""},
                                {".z", ""},       {"-z", ""},       {"_z", ""}};

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size())
    return false;
  // The size test above keeps this start inside `text`. The casts matter because tolower is
  // undefined for a negative char, as a UTF-8 byte can be.
  return std::equal(suffix.begin(), suffix.end(),
                    text.end() - static_cast<ptrdiff_t>(suffix.size()), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::optional<Format> DetectFormat(std::span<const uint8_t> head) {
  for (const Signature& signature : kSignatures) {
    // The size comes first: std::equal reads as many bytes from `head` as the signature has, so a
    // shorter head must be passed over.
    if (head.size() >= signature.bytes.size() &&
        std::equal(signature.bytes.begin(), signature.bytes.end(), head.begin()))
      return signature.format;
  }
  return std::nullopt;
}

std::optional<Format> DetectFormatOfFile(std::FILE* file) {
  uint8_t head[8] = {};
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::rewind(file);
  // The span covers just the bytes read, so the zero filling of a short file is never matched; an
  // empty file gives no format.
  return DetectFormat(std::span<const uint8_t>(head, read));
}

const char* FormatName(Format format) {
  switch (format) {
    case Format::kXz:
      return "xz";
    case Format::kGzip:
      return "gzip";
    case Format::kZip:
      return "zip";
  }
  return "";
}

GUID HandlerClassId(Format format) {
  switch (format) {
    case Format::kXz:
      return kClsidXzHandler;
    case Format::kGzip:
      return kClsidGzipHandler;
    case Format::kZip:
      return kClsidZipHandler;
  }
  return kClsidZipHandler;
}

bool IsSingleItem(Format format) {
  return format != Format::kZip;
}

std::optional<std::string> OutputName(Format format, const std::string& archive_name) {
  const std::span<const Suffix> suffixes =
      format == Format::kXz ? std::span<const Suffix>(kXzSuffixes) : kGzipSuffixes;
  for (const Suffix& suffix : suffixes) {
    const std::string from = suffix.from;
    // Strictly longer, so a file named just ".gz" gives none instead of an empty name.
    // "Backup.TGZ" loses its last 4 of 10 characters and becomes "Backup.tar".
    if (archive_name.size() > from.size() && EndsWithNoCase(archive_name, from))
      return archive_name.substr(0, archive_name.size() - from.size()) + suffix.to;
  }
  return std::nullopt;
}

}  // namespace orv7z
