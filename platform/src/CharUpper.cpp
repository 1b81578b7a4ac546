// CharUpperW over the C library's Unicode case mapping (towupper_l in C.UTF-8).
#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "orvplatform/Win32Api.h"

namespace {

// The C.UTF-8 locale object, made once and kept for the life of the process (a plain pointer,
// so that nothing runs at unload). Null when the system has no C.UTF-8: then only ASCII maps.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// One UTF-16 unit in upper case. Surrogates are halves of characters and stay as they are, as
// does a unit whose upper case lies outside the 16-bit range. As in Windows' casing table, only
// mappings that lead back to the same lower case are made: ı, ſ, final ς, µ and title-case
// letters such as ǅ keep their form.
WCHAR UpperUnit(WCHAR unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF)
    return unit;
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(0)) {
    return unit >= u'a' && unit <= u'z' ? static_cast<WCHAR>(unit - u'a' + u'A') : unit;
  }
  const wint_t upper = towupper_l(static_cast<wint_t>(unit), locale);
  if (upper > 0xFFFF || towlower_l(upper, locale) != static_cast<wint_t>(unit))
    return unit;
  return static_cast<WCHAR>(upper);
}

}  // namespace

extern "C" LPWSTR CharUpperW(LPWSTR text_or_char) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(text_or_char);
  if ((value >> 16) == 0) {
    return reinterpret_cast<LPWSTR>(uintptr_t{UpperUnit(static_cast<WCHAR>(value))});
  }
  for (WCHAR* unit = text_or_char; *unit != 0; ++unit)
    *unit = UpperUnit(*unit);
  return text_or_char;
}
