// Case-insensitive comparison of UTF-16 texts, as the file system compares names.
#include "fs/CaseFolding.h"

#include <cstdint>

namespace {

const WCHAR kEmpty[] = {0};

WCHAR FoldToUpper(WCHAR unit) {
  if (unit < u'a')
    return unit;
  if (unit <= u'z')
    return static_cast<WCHAR>(unit - (u'a' - u'A'));
  if (unit <= 0x7F)
    return unit;
  // CharUpperW takes a single character in the low bits of its pointer argument.
  const auto as_pointer = reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(unit));
  return static_cast<WCHAR>(reinterpret_cast<uintptr_t>(CharUpperW(as_pointer)) & 0xFFFF);
}

WCHAR AsciiToLower(WCHAR unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<WCHAR>(unit + (u'a' - u'A')) : unit;
}

}  // namespace

bool EqualIgnoringCase(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr)
    a = kEmpty;
  if (b == nullptr)
    b = kEmpty;
  for (;; ++a, ++b) {
    if (*a == *b) {
      if (*a == 0)
        return true;
      continue;
    }
    // No unit folds to the terminator, so texts of different length never compare equal.
    if (FoldToUpper(*a) != FoldToUpper(*b))
      return false;
  }
}

bool EqualToAsciiIgnoringCase(const WCHAR* wide, const char* ascii) {
  if (wide == nullptr)
    wide = kEmpty;
  if (ascii == nullptr)
    ascii = "";
  for (;; ++wide, ++ascii) {
    const WCHAR w = *wide;
    const WCHAR s = static_cast<unsigned char>(*ascii);
    if (w == s) {
      if (w == 0)
        return true;
      continue;
    }
    if (w > 0x7F)
      return false;
    if (AsciiToLower(w) != AsciiToLower(s))
      return false;
  }
}
