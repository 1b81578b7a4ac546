// ToMultiByte: the conversion of a WideString into a code page, for printing.
#include "text/ToMultiByte.h"

#include "interfaces/SystemApi.h"

namespace {

// UTF-7 and UTF-8 can write every character, so the system takes no default character for them.
bool TakesDefaultChar(uint32_t code_page) {
  return code_page != CP_UTF7 && code_page != CP_UTF8;
}

}  // namespace

void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page, char default_char,
                 bool* default_used) {
  dest->length_ = 0;
  dest->data_[0] = 0;
  *default_used = false;
  if (src.length() == 0)
    return;

  const int wide_units = static_cast<int>(src.length());
  const int size_bytes = WideCharToMultiByte(code_page, /*flags=*/0, src.data(), wide_units,
                                             /*multi_byte_text=*/nullptr,
                                             /*multi_byte_bytes=*/0, /*default_char=*/nullptr,
                                             /*used_default_char=*/nullptr);
  if (size_bytes == 0) {
    if (GetLastError() != 0)
      throw kTextConversionError;
    return;
  }
  if (static_cast<uint32_t>(size_bytes) > dest->capacity_) {
    dest->SetCapacity(static_cast<uint32_t>(size_bytes));
  }

  int written_bytes = 0;
  if (TakesDefaultChar(code_page)) {
    BOOL used = FALSE;
    written_bytes = WideCharToMultiByte(code_page, /*flags=*/0, src.data(), wide_units,
                                        dest->data_.get(), size_bytes, &default_char, &used);
    *default_used = used != FALSE;
  } else {
    written_bytes = WideCharToMultiByte(code_page, /*flags=*/0, src.data(), wide_units,
                                        dest->data_.get(), size_bytes, /*default_char=*/nullptr,
                                        /*used_default_char=*/nullptr);
  }
  if (written_bytes == 0)
    throw kTextConversionError;
  dest->length_ = static_cast<uint32_t>(written_bytes);
  dest->data_[dest->length_] = 0;
}

void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page) {
  bool default_used = false;
  ToMultiByte(dest, src, code_page, '_', &default_used);
}
