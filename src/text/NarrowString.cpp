// NarrowString: the library's 8-bit text, the target of the conversion to a code page.
#include "text/NarrowString.h"

NarrowString::NarrowString() : data_(new char[4]), capacity_(3) {
  data_[0] = 0;
}

void NarrowString::SetCapacity(uint32_t capacity_bytes) {
  // Checked before allocating, so a refused request leaves the string as it was.
  if (capacity_bytes > kMaxStringCapacity)
    throw kNarrowCapacityError;
  std::unique_ptr<char[]> block(new char[size_t{capacity_bytes} + 1]);
  block[0] = 0;
  data_ = std::move(block);
  length_ = 0;
  capacity_ = capacity_bytes;
}
