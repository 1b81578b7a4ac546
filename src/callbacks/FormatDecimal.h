// FormatDecimal: the decimal text of a result number, for messages.
#ifndef SRC_CALLBACKS_FORMATDECIMAL_H_
#define SRC_CALLBACKS_FORMATDECIMAL_H_

#include <cstdint>

// Room that FormatDecimal needs: ten digits and the terminating 0 byte.
inline constexpr int kFormatDecimalMinBytes = 11;

// Writes the decimal digits of `value`, most significant first, without sign or leading zeros
// (0 gives "0"), followed by a 0 byte.
// REQUIRES: out has room for kFormatDecimalMinBytes bytes.
void FormatDecimal(uint32_t value, char* out);

#endif  // SRC_CALLBACKS_FORMATDECIMAL_H_
