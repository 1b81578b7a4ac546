// The byte tables of single-byte code pages, read from the C library's character sets.
#include "SingleByteCodePages.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace orvplatform {
namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr char kUtf16[] = "UTF-16LE";
#else
constexpr char kUtf16[] = "UTF-16BE";
#endif

enum class ByteKind { kOne, kUndefined, kNotSingleByte };

// What `byte` alone converts to with `cd`: one UTF-16 unit, nothing (the set leaves it
// undefined), or a sign that the set is no single-byte one (a byte that starts a longer
// sequence, or one that gives more than one unit).
ByteKind ConvertByte(iconv_t cd, uint8_t byte, char16_t* unit) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // A fresh state for each byte.
  char in_byte = static_cast<char>(byte);
  char* in = &in_byte;
  size_t in_left = 1;
  char16_t out_units[4];
  char* out = reinterpret_cast<char*>(out_units);
  size_t out_left = sizeof(out_units);
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1))
    return errno == EILSEQ ? ByteKind::kUndefined : ByteKind::kNotSingleByte;
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1))
    return ByteKind::kNotSingleByte;
  if (sizeof(out_units) - out_left != sizeof(char16_t))
    return ByteKind::kNotSingleByte;
  *unit = out_units[0];
  return ByteKind::kOne;
}

// The table of the C library's set `charset`, or false when it has none or it is no single-byte
// set.
bool MakeTable(const std::string& charset, SingleByteTable* table) {
  const iconv_t cd = iconv_open(kUtf16, charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  bool single_byte = true;
  for (int byte = 0; byte < 256 && single_byte; ++byte) {
    char16_t unit = SingleByteTable::kUndefined;
    switch (ConvertByte(cd, static_cast<uint8_t>(byte), &unit)) {
      case ByteKind::kOne:
        break;
      case ByteKind::kUndefined:
        if (byte >= 0x80 && byte <= 0x9F)
          unit = static_cast<char16_t>(byte);
        break;
      case ByteKind::kNotSingleByte:
        single_byte = false;
        break;
    }
    table->units[byte] = unit;
  }
  iconv_close(cd);
  return single_byte;
}

// The tables made so far, null for a code page that has none; made once and never destroyed,
// so that nothing runs when the library is unloaded. Guarded by TablesMutex().
std::map<UINT, const SingleByteTable*>& Tables() {
  static auto* tables = new std::map<UINT, const SingleByteTable*>;
  return *tables;
}

std::mutex& TablesMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

bool SingleByteTable::ByteOf(char16_t unit, char* byte) const {
  if (unit == kUndefined)
    return false;
  for (int value = 0; value < 256; ++value) {
    if (units[value] == unit) {
      *byte = static_cast<char>(value);
      return true;
    }
  }
  return false;
}

const SingleByteTable* SingleByteTableOf(UINT code_page) {
  std::lock_guard<std::mutex> lock(TablesMutex());
  std::map<UINT, const SingleByteTable*>& tables = Tables();
  const auto found = tables.find(code_page);
  if (found != tables.end())
    return found->second;
  auto* table = new SingleByteTable;
  if (!MakeTable("CP" + std::to_string(code_page), table)) {
    delete table;
    table = nullptr;
  }
  tables.emplace(code_page, table);
  return table;
}

bool SingleByteFromUtf16(const SingleByteTable& table, const char16_t* text, size_t units,
                         char default_byte, std::string* out) {
  bool replaced = false;
  for (size_t i = 0; i < units; ++i) {
    char byte;
    if (table.ByteOf(text[i], &byte)) {
      out->push_back(byte);
      continue;
    }
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    out->push_back(default_byte);
    replaced = true;
  }
  return replaced;
}

bool Utf16FromSingleByte(const SingleByteTable& table, const char* text, size_t bytes,
                         bool fail_on_undefined, std::string* out) {
  for (size_t i = 0; i < bytes; ++i) {
    char16_t unit = table.units[static_cast<uint8_t>(text[i])];
    if (unit == SingleByteTable::kUndefined) {
      if (fail_on_undefined)
        return false;
      unit = u'\uFFFD';
    }
    out->append(reinterpret_cast<const char*>(&unit), sizeof(unit));
  }
  return true;
}

}  // namespace orvplatform
