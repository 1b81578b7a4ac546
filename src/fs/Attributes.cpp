// The attribute query and the application of attribute bits reported by an archive.
#include "fs/Attributes.h"

namespace {

const WCHAR kEmpty[] = {0};

constexpr uint32_t kTopBits = 0xF0000000;
constexpr uint32_t kAttributeBits = 0x3FFF;

}  // namespace

uint32_t QueryAttributes(const WCHAR* path) {
  return GetFileAttributesW(path != nullptr ? path : kEmpty);
}

bool ApplyAttributes(const WCHAR* path, uint32_t attributes) {
  if ((attributes & kTopBits) != 0)
    attributes &= kAttributeBits;
  return SetFileAttributesW(path != nullptr ? path : kEmpty, attributes) != FALSE;
}
