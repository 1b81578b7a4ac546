// The attribute query and the application of attribute bits reported by an archive.
#include "fs/Attributes.h"

#include "orvplatform/BeneathApi.h"

namespace {

// Wraps the system's attribute calls, reading a null path as empty and passing reported bits
// through AttributesToApply before they are set.
const WCHAR kEmpty[] = {0};

constexpr uint32_t kTopBits = 0xF0000000;
constexpr uint32_t kAttributeBits = 0x3FFF;

}  // namespace

uint32_t QueryAttributes(const WCHAR* path) {
  return GetFileAttributesW(path != nullptr ? path : kEmpty);
}

uint32_t AttributesToApply(uint32_t reported_attributes) {
  // 0x81A48020 has a top bit set and becomes 0x20; 0x8020 has none and stays whole.
  return (reported_attributes & kTopBits) != 0 ? reported_attributes & kAttributeBits
                                               : reported_attributes;
}

bool ApplyAttributes(const WCHAR* path, uint32_t reported_attributes) {
  return SetFileAttributesW(path != nullptr ? path : kEmpty,
                            AttributesToApply(reported_attributes)) != FALSE;
}

bool ApplyAttributesThrough(HANDLE handle, uint32_t reported_attributes) {
  return OrvSetFileAttributesByHandle(handle, AttributesToApply(reported_attributes)) != FALSE;
}
