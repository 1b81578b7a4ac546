// ArchiveFormats: the one table of the archive formats that 7z.dll has handlers for, and the
// lookups over it. The library's exported functions, the module's CreateObject, orv7z and the tests
// read it, so a new format is its handler folder, one block here and its factory's row in
// CreateObject.
#ifndef INTERFACES_ARCHIVEFORMATS_H_
#define INTERFACES_ARCHIVEFORMATS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "interfaces/ArchiveInterfaces.h"

// How a single-item archive's name becomes its output's, as unxz and gunzip name it: a name
// ending in `from` (matched regardless of case) ends in `to` instead.
struct OutputSuffix {
  std::string_view from;
  std::string_view to;
};

// One format.
struct ArchiveFormat {
  int value;              // its CompressionType value in the public header (Orv7ZipIntf.h)
  std::string_view name;  // its name in messages and in orv7z's arguments
  GUID class_id;          // the class of its handler in 7z.dll
  // The first bytes of its files: a file starting with any of them is of this format.
  std::span<const std::span<const uint8_t>> signatures;
  // Single-item formats: the output names, the usual suffix first; none for the others.
  std::span<const OutputSuffix> suffixes;
  // One item without a path of its own (the decoded file); otherwise items with paths.
  bool single_item;
};

// xz: one item, the content of every stream in the file.
inline constexpr uint8_t kXzStreamHeaderMagic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
inline constexpr std::span<const uint8_t> kXzSignatures[] = {kXzStreamHeaderMagic};
inline constexpr OutputSuffix kXzSuffixes[] = {{".xz", ""}, {".txz", ".tar"}};

// gzip: one item, the content of every member in the file.
inline constexpr uint8_t kGzipMemberMagic[] = {0x1F, 0x8B};
inline constexpr std::span<const uint8_t> kGzipSignatures[] = {kGzipMemberMagic};
inline constexpr OutputSuffix kGzipSuffixes[] = {{".gz", ""}, {".tgz", ".tar"}, {".taz", ".tar"},
                                                 {"-gz", ""}, {".z", ""},       {"-z", ""},
                                                 {"_z", ""}};

// zip: one item per central directory entry. A local header first; an empty archive is its end
// record alone; a spanned one starts with the spanning marker.
inline constexpr uint8_t kZipLocalHeaderMagic[] = {'P', 'K', 0x03, 0x04};
inline constexpr uint8_t kZipEndRecordMagic[] = {'P', 'K', 0x05, 0x06};
inline constexpr uint8_t kZipSpanningMagic[] = {'P', 'K', 0x07, 0x08};
inline constexpr std::span<const uint8_t> kZipSignatures[] = {
    kZipLocalHeaderMagic, kZipEndRecordMagic, kZipSpanningMagic};

// Every format, in the order that messages list them.
inline constexpr ArchiveFormat kArchiveFormats[] = {
    {/*value=*/1, "xz", kClsidXzHandler, kXzSignatures, kXzSuffixes, /*single_item=*/true},
    {/*value=*/3, "gzip", kClsidGzipHandler, kGzipSignatures, kGzipSuffixes,
     /*single_item=*/true},
    {/*value=*/2, "zip", kClsidZipHandler, kZipSignatures, {}, /*single_item=*/false},
};

// The format of a CompressionType value, or null for a value that names none.
constexpr const ArchiveFormat* FormatOfValue(int value) {
  for (const ArchiveFormat& format : kArchiveFormats) {
    if (format.value == value)
      return &format;
  }
  return nullptr;
}

// The format called `name` ("xz", "gzip", "zip"; exact case), or null.
constexpr const ArchiveFormat* FormatNamed(std::string_view name) {
  for (const ArchiveFormat& format : kArchiveFormats) {
    if (format.name == name)
      return &format;
  }
  return nullptr;
}

constexpr bool SameClassId(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i])
      return false;
  }
  return true;
}

// The format whose handler has the class `class_id`, or null.
constexpr const ArchiveFormat* FormatOfClassId(const GUID& class_id) {
  for (const ArchiveFormat& format : kArchiveFormats) {
    if (SameClassId(format.class_id, class_id))
      return &format;
  }
  return nullptr;
}

// The format whose signature starts `head` (a file's first bytes, at least as many as the longest
// signature), or null.
constexpr const ArchiveFormat* DetectFormat(std::span<const uint8_t> head) {
  for (const ArchiveFormat& format : kArchiveFormats) {
    for (const std::span<const uint8_t> signature : format.signatures) {
      if (head.size() < signature.size())
        continue;
      bool match = true;
      for (size_t i = 0; i < signature.size() && match; ++i)
        match = head[i] == signature[i];
      if (match)
        return &format;
    }
  }
  return nullptr;
}

// The most bytes that DetectFormat looks at.
constexpr size_t LongestSignature() {
  size_t longest = 0;
  for (const ArchiveFormat& format : kArchiveFormats) {
    for (const std::span<const uint8_t> signature : format.signatures)
      longest = signature.size() > longest ? signature.size() : longest;
  }
  return longest;
}

// Whether one of `a` and `b` starts with the other.
constexpr bool OneStartsTheOther(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

// What the lookups rely on: no two formats share a value, a name, a class or the start of a
// signature; every format has a signature, and a single-item format an output suffix. (Compared
// by contents, not by addresses, which some compilers cannot compare in a constant expression
// under the sanitizers.)
constexpr bool FormatsAreDistinct() {
  for (size_t i = 0; i < std::size(kArchiveFormats); ++i) {
    const ArchiveFormat& format = kArchiveFormats[i];
    if (format.signatures.empty() || format.single_item == format.suffixes.empty())
      return false;
    for (size_t j = i + 1; j < std::size(kArchiveFormats); ++j) {
      const ArchiveFormat& other = kArchiveFormats[j];
      if (format.value == other.value || format.name == other.name ||
          SameClassId(format.class_id, other.class_id))
        return false;
      for (const std::span<const uint8_t> signature : format.signatures) {
        for (const std::span<const uint8_t> other_signature : other.signatures) {
          if (OneStartsTheOther(signature, other_signature))
            return false;
        }
      }
    }
  }
  return true;
}
static_assert(FormatsAreDistinct(), "every format has its own value, name, class and signatures");

#endif  // INTERFACES_ARCHIVEFORMATS_H_
