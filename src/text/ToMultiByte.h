// ToMultiByte: the conversion of a WideString into a code page, for printing.
#ifndef SRC_TEXT_TOMULTIBYTE_H_
#define SRC_TEXT_TOMULTIBYTE_H_

#include <cstdint>

#include "text/NarrowString.h"
#include "text/WideString.h"

// Converts `src` into `code_page` (a Windows code-page number; CP_OEMCP (1) is the code page of
// the console) and writes it to `dest`, whose earlier text is dropped. The system writes a
// similar character where the code page has no exact one; a character for which it has neither
// becomes `default_char`, and *default_used records whether that happened. For CP_UTF7 and
// CP_UTF8, which take no default character, *default_used stays false.
//
// Throws the int kTextConversionError when the system cannot convert the text, and the int
// kNarrowCapacityError when the result would pass the size limit; dest is empty after a throw.
// An empty src gives an empty dest without calling the system.
// REQUIRES: dest and default_used are not null.
void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page, char default_char,
                 bool* default_used);

// The same with '_' as the default character, when the caller does not need to know whether it
// was used.
void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page);

#endif  // SRC_TEXT_TOMULTIBYTE_H_
