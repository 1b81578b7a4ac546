// BSTR allocation: a 32-bit byte length, the UTF-16 units, then a zero unit.
#include <cstdlib>
#include <cstring>

#include "orvplatform/Win32Api.h"

namespace {

constexpr size_t kPrefixBytes = sizeof(uint32_t);
// The largest length whose byte count still fits the 32-bit prefix with room for the zero unit.
constexpr UINT kMaxUnits = (0xFFFFFFFFu - kPrefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR);

uint32_t* Prefix(BSTR text) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefixBytes);
}

}  // namespace

extern "C" BSTR SysAllocStringLen(const OLECHAR* text, UINT length_units) {
  if (length_units > kMaxUnits)
    return nullptr;
  const size_t bytes = size_t{length_units} * sizeof(OLECHAR);
  void* block = std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR));
  if (block == nullptr)
    return nullptr;
  *static_cast<uint32_t*>(block) = static_cast<uint32_t>(bytes);
  BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + kPrefixBytes);
  // Without a text, the units are left zero rather than undefined.
  if (text != nullptr) {
    std::memcpy(result, text, bytes);
  } else {
    std::memset(result, 0, bytes);
  }
  result[length_units] = 0;
  return result;
}

extern "C" BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr)
    return nullptr;
  size_t units = 0;
  while (text[units] != 0)
    ++units;
  if (units > kMaxUnits)
    return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(units));
}

extern "C" void SysFreeString(BSTR text) {
  if (text != nullptr)
    std::free(Prefix(text));
}

extern "C" UINT SysStringByteLen(BSTR text) {
  return text == nullptr ? 0 : *Prefix(text);
}

extern "C" UINT SysStringLen(BSTR text) {
  return SysStringByteLen(text) / static_cast<UINT>(sizeof(OLECHAR));
}
