// FormatDecimal: unsigned 32-bit value to decimal text.
#include "callbacks/FormatDecimal.h"

void FormatDecimal(uint32_t value, char* out) {
  // The less significant digits are gathered backwards; at most nine, since the tenth is the
  // leading one written first.
  char stored[9];
  int count = 0;
  while (value >= 10) {
    stored[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  *out++ = static_cast<char>('0' + value);
  while (count > 0)
    *out++ = stored[--count];
  *out = '\0';
}
