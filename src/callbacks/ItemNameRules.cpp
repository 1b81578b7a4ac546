// The Windows rules for the names of items.
#include "callbacks/ItemNameRules.h"

#include "fs/PathSyntax.h"

namespace {

WCHAR AsciiUpper(WCHAR unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<WCHAR>(unit - (u'a' - u'A')) : unit;
}

// The `length` units at `name` are `word` (upper-case ASCII), in any case.
bool SameWord(const WCHAR* name, uint32_t length, const char* word) {
  uint32_t i = 0;
  for (; i < length && word[i] != 0; ++i) {
    if (AsciiUpper(name[i]) != static_cast<WCHAR>(word[i]))
      return false;
  }
  return i == length && word[i] == 0;
}

// A digit of a COM or LPT device: 1 to 9, or the superscripts 1, 2 and 3 of Latin-1.
bool IsPortDigit(WCHAR unit) {
  return (unit >= u'1' && unit <= u'9') || unit == 0x00B9 || unit == 0x00B2 || unit == 0x00B3;
}

// The component of `length` units at `name` names a device: its part before the first full stop
// or colon, less trailing spaces, is a device name.
bool IsDeviceName(const WCHAR* name, uint32_t length) {
  uint32_t base = 0;
  while (base < length && name[base] != u'.' && name[base] != u':')
    ++base;
  while (base > 0 && name[base - 1] == u' ')
    --base;
  if (base == 3) {
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
      if (SameWord(name, 3, device))
        return true;
    }
    return false;
  }
  return base == 4 && (SameWord(name, 3, "COM") || SameWord(name, 3, "LPT")) &&
         IsPortDigit(name[3]);
}

bool IsTrimmedName(const WCHAR* name, uint32_t length) {
  // "." and ".." are not names of their own: the folder itself, and the one above, which the
  // confinement check refuses.
  if ((length == 1 && name[0] == u'.') || (length == 2 && name[0] == u'.' && name[1] == u'.'))
    return false;
  return length > 0 && (name[length - 1] == u'.' || name[length - 1] == u' ');
}

}  // namespace

bool HasWindowsReservedName(const WideString& item_path, NameRules rules) {
  if (rules != NameRules::kWindows)
    return false;
  const uint32_t length = item_path.length();
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && !IsSlash(item_path[i]))
      continue;
    const WCHAR* name = item_path.data() + start;
    if (IsDeviceName(name, i - start) || IsTrimmedName(name, i - start))
      return true;
    start = i + 1;
  }
  return false;
}
