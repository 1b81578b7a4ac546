// WideCharToMultiByte and MultiByteToWideChar: code pages 0 and 1 (the locale's character set,
// through iconv unless it is UTF-8), 65001 (UTF-8, this library's own code) and the C library's
// numbered code pages (single-byte ones through a byte table made from the C library's set).
#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SingleByteCodePages.h"
#include "Utf8Text.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {
namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr char kUtf16[] = "UTF-16LE";
#else
constexpr char kUtf16[] = "UTF-16BE";
#endif

// The C library's converters, kept once opened: one in use is taken out of its pool and put back
// after the call with its state reset. Opening a converter loads the system's converter modules,
// which needs files; keeping them means that a text that was converted once is converted again
// without opening anything, also when the process has run out of descriptors. Converters are
// never closed, so that nothing runs when the library is unloaded. Thread-safe.
class PooledConverter {
 public:
  PooledConverter(const char* to, const char* from) : key_(std::string(to) + '\n' + from) {
    {
      std::lock_guard<std::mutex> lock(PoolMutex());
      std::vector<iconv_t>& free = Pools()[key_];
      if (!free.empty()) {
        cd_ = free.back();
        free.pop_back();
        return;
      }
    }
    cd_ = iconv_open(to, from);
  }
  ~PooledConverter() {
    if (!valid())
      return;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(PoolMutex());
    Pools()[key_].push_back(cd_);
  }
  PooledConverter(const PooledConverter&) = delete;
  PooledConverter& operator=(const PooledConverter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  static std::map<std::string, std::vector<iconv_t>>& Pools() {
    static auto* pools = new std::map<std::string, std::vector<iconv_t>>;
    return *pools;
  }
  static std::mutex& PoolMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
  }

  std::string key_;
  iconv_t cd_;
};

// The character set that code page `code_page` stands for: 0 and 1 the locale's, 65001 UTF-8,
// any other the C library's "CP<number>" set (CP437, CP1252, ...) when it has one.
std::string CharsetOfCodePage(UINT code_page) {
  if (code_page == CP_UTF8)
    return "UTF-8";
  if (code_page == CP_ACP || code_page == CP_OEMCP)
    return nl_langinfo(CODESET);
  return "CP" + std::to_string(code_page);
}

// Whether the code page's text is UTF-8, which is converted by this library's own code.
bool IsUtf8(UINT code_page) {
  if (code_page == CP_UTF8)
    return true;
  return (code_page == CP_ACP || code_page == CP_OEMCP) &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// At load, one converter each way between UTF-16 and the locale's character set (the "C"
// locale's unless the host set another before), so that a host that never changes its locale
// converts its first message without opening a file.
__attribute__((constructor)) void OpenLocaleConverters() {
  if (IsUtf8(CP_OEMCP))
    return;
  const std::string charset = CharsetOfCodePage(CP_OEMCP);
  PooledConverter to_locale(charset.c_str(), kUtf16);
  PooledConverter from_locale(kUtf16, charset.c_str());
}

// Converts `in_bytes` bytes at `in` with `cd` into `out`. Input that the target cannot hold, or
// that is invalid, is skipped by `skip_bytes(position)` bytes and replaced by `replacement`;
// returns false when `fail_on_invalid` and such input occurs.
template <typename SkipBytes>
bool Convert(iconv_t cd, const char* in, size_t in_bytes, const std::string& replacement,
             SkipBytes skip_bytes, bool fail_on_invalid, bool* replaced, std::string* out) {
  char* in_pointer = const_cast<char*>(in);
  size_t in_left = in_bytes;
  char buffer[1024];
  while (true) {
    char* out_pointer = buffer;
    size_t out_left = sizeof(buffer);
    const size_t result = iconv(cd, in_left == 0 ? nullptr : &in_pointer,
                                in_left == 0 ? nullptr : &in_left, &out_pointer, &out_left);
    out->append(buffer, static_cast<size_t>(out_pointer - buffer));
    if (result != static_cast<size_t>(-1)) {
      if (in_left == 0 && in_pointer != nullptr) {
        in_pointer = nullptr;  // Flush any shift state once the input is done.
        continue;
      }
      return true;
    }
    if (errno == E2BIG)
      continue;
    // EILSEQ or EINVAL (a sequence cut short by the input's end): replace what is there.
    if (fail_on_invalid)
      return false;
    const size_t skip = std::min(in_left, skip_bytes(in_pointer, in_left));
    in_pointer += skip;
    in_left -= skip;
    out->append(replacement);
    *replaced = true;
  }
}

// Copies a converted text out as the two conversion calls return it: the size in `unit_bytes`
// units when `out_units` is 0, else the units written, or 0 with ERROR_INSUFFICIENT_BUFFER.
int CopyOut(const std::string& converted, size_t unit_bytes, void* out, int out_units) {
  const size_t units = converted.size() / unit_bytes;
  if (units > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (out_units == 0)
    return static_cast<int>(units);
  if (units > static_cast<size_t>(out_units)) {
    std::memcpy(out, converted.data(), static_cast<size_t>(out_units) * unit_bytes);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, converted.data(), converted.size());
  return static_cast<int>(units);
}

// The byte table of a numbered single-byte code page (1252, 437, ...), which Windows' own tables
// fill where the C library's sets leave bytes undefined; null for 0, 1, 65001 and other sets.
const SingleByteTable* NumberedSingleByteTable(UINT code_page) {
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_UTF8)
    return nullptr;
  return SingleByteTableOf(code_page);
}

}  // namespace
}  // namespace orvplatform

// Code page 65001 writes U+FFFD for an unpaired surrogate, as Windows does with flags 0 (or
// fails with ERROR_NO_UNICODE_TRANSLATION under WC_ERR_INVALID_CHARS); code pages 0 and 1 write
// the default character (default_char's first byte, else '?') for what the character set
// cannot hold, with no best-fit mapping to similar characters.
extern "C" int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide_text, int wide_units,
                                   LPSTR multi_byte_text, int multi_byte_bytes, LPCCH default_char,
                                   LPBOOL used_default_char) {
  const bool utf8 = code_page == CP_UTF8;
  if (wide_text == nullptr || wide_units == 0 || wide_units < -1 || multi_byte_bytes < 0 ||
      (multi_byte_bytes > 0 && multi_byte_text == nullptr) ||
      (utf8 && (default_char != nullptr || used_default_char != nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (utf8 && (flags & ~WC_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const size_t units = wide_units == -1 ? std::char_traits<char16_t>::length(wide_text) + 1
                                        : static_cast<size_t>(wide_units);
  if (const orvplatform::SingleByteTable* table = orvplatform::NumberedSingleByteTable(code_page)) {
    std::string converted;
    const bool replaced = orvplatform::SingleByteFromUtf16(
        *table, wide_text, units, default_char ? *default_char : '?', &converted);
    if (used_default_char != nullptr)
      *used_default_char = replaced ? TRUE : FALSE;
    return orvplatform::CopyOut(converted, 1, multi_byte_text, multi_byte_bytes);
  }
  // UTF-8 holds every character; what it replaces is an unpaired surrogate.
  const std::string replacement =
      utf8 ? std::string("\xEF\xBF\xBD") : std::string(1, default_char ? *default_char : '?');
  if (orvplatform::IsUtf8(code_page)) {
    bool replaced = false;
    std::string converted;
    if (!orvplatform::Utf8FromUtf16(wide_text, units, replacement,
                                    utf8 && (flags & WC_ERR_INVALID_CHARS), &replaced,
                                    &converted)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    if (used_default_char != nullptr)
      *used_default_char = replaced ? TRUE : FALSE;
    return orvplatform::CopyOut(converted, 1, multi_byte_text, multi_byte_bytes);
  }
  orvplatform::PooledConverter converter(orvplatform::CharsetOfCodePage(code_page).c_str(),
                                         orvplatform::kUtf16);
  if (!converter.valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (used_default_char != nullptr)
    *used_default_char = FALSE;
  // A whole surrogate pair is one character; anything else is one unit.
  const auto character_bytes = [](const char* at, size_t left) -> size_t {
    char16_t first;
    std::memcpy(&first, at, sizeof(first));
    if (left >= 4 && orvplatform::IsLeadSurrogate(first)) {
      char16_t second;
      std::memcpy(&second, at + 2, sizeof(second));
      if (orvplatform::IsTrailSurrogate(second))
        return 4;
    }
    return 2;
  };
  bool replaced = false;
  std::string converted;
  if (!orvplatform::Convert(converter.get(), reinterpret_cast<const char*>(wide_text),
                            units * sizeof(char16_t), replacement, character_bytes,
                            utf8 && (flags & WC_ERR_INVALID_CHARS), &replaced, &converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (used_default_char != nullptr)
    *used_default_char = replaced ? TRUE : FALSE;
  return orvplatform::CopyOut(converted, 1, multi_byte_text, multi_byte_bytes);
}

// Bytes that are not valid in the code page become U+FFFD, one for each byte (or the call fails
// with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS).
extern "C" int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte_text,
                                   int multi_byte_bytes, LPWSTR wide_text, int wide_units) {
  if (multi_byte_text == nullptr || multi_byte_bytes == 0 || multi_byte_bytes < -1 ||
      wide_units < 0 || (wide_units > 0 && wide_text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (code_page == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const size_t bytes = multi_byte_bytes == -1 ? std::strlen(multi_byte_text) + 1
                                              : static_cast<size_t>(multi_byte_bytes);
  if (const orvplatform::SingleByteTable* table = orvplatform::NumberedSingleByteTable(code_page)) {
    std::string converted;
    if (!orvplatform::Utf16FromSingleByte(*table, multi_byte_text, bytes,
                                          flags & MB_ERR_INVALID_CHARS, &converted)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return orvplatform::CopyOut(converted, sizeof(char16_t), wide_text, wide_units);
  }
  if (orvplatform::IsUtf8(code_page)) {
    std::string converted;
    if (!orvplatform::Utf16FromUtf8(multi_byte_text, bytes, flags & MB_ERR_INVALID_CHARS,
                                    &converted)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return orvplatform::CopyOut(converted, sizeof(char16_t), wide_text, wide_units);
  }
  orvplatform::PooledConverter converter(orvplatform::kUtf16,
                                         orvplatform::CharsetOfCodePage(code_page).c_str());
  if (!converter.valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t replacement_unit = u'\uFFFD';
  const std::string replacement(reinterpret_cast<const char*>(&replacement_unit),
                                sizeof(replacement_unit));
  bool replaced = false;
  std::string converted;
  if (!orvplatform::Convert(
          converter.get(), multi_byte_text, bytes, replacement,
          [](const char*, size_t) -> size_t { return 1; }, flags& MB_ERR_INVALID_CHARS, &replaced,
          &converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return orvplatform::CopyOut(converted, sizeof(char16_t), wide_text, wide_units);
}
