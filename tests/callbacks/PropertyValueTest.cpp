// Tests of ClearValue and PropertyValue: which types are zeroed in place and which go to
// VariantClear.
#include "callbacks/PropertyValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool IsAllZero(const PROPVARIANT& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(value); ++i) {
    if (bytes[i] != 0)
      return false;
  }
  return true;
}

TEST(ClearValueTest, NumberTypesAreZeroedInPlace) {
  const VARTYPE in_place[] = {VT_I2,    VT_I4,   VT_R4,   VT_R8,      VT_CY,  VT_DATE,
                              VT_ERROR, VT_BOOL, VT_I1,   VT_UI1,     VT_UI2, VT_UI4,
                              VT_UI8,   VT_INT,  VT_UINT, VT_FILETIME};
  for (VARTYPE type : in_place) {
    SCOPED_TRACE(type);
    PROPVARIANT value;
    std::memset(static_cast<void*>(&value), 0x5A, sizeof(value));
    value.vt = type;
    EXPECT_EQ(ClearValue(&value), S_OK);
    // The reserved words and the padding too: the whole record.
    EXPECT_TRUE(IsAllZero(value));
  }
}

TEST(ClearValueTest, OtherTypesGoToVariantClear) {
  // A BSTR's text is freed (ASan reports a leak otherwise) and the value is left empty.
  PROPVARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(OLESTR("item/path.txt"));
  EXPECT_EQ(ClearValue(&text), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);

  // VT_I8, unlike VT_UI8, is handed to VariantClear, which leaves it empty.
  PROPVARIANT signed_size{};
  signed_size.vt = VT_I8;
  signed_size.hVal.QuadPart = -5;
  EXPECT_EQ(ClearValue(&signed_size), S_OK);
  EXPECT_EQ(signed_size.vt, VT_EMPTY);

  // A type that VariantClear refuses shows that it went there: the refusal comes back and
  // the record is kept.
  PROPVARIANT odd{};
  odd.vt = 0x7FFF;
  odd.ulVal = 9;
  EXPECT_EQ(ClearValue(&odd), DISP_E_BADVARTYPE);
  EXPECT_EQ(odd.vt, 0x7FFF);
  EXPECT_EQ(odd.ulVal, 9u);

  PROPVARIANT empty;
  std::memset(static_cast<void*>(&empty), 0x11, sizeof(empty));
  empty.vt = VT_EMPTY;
  EXPECT_EQ(ClearValue(&empty), S_OK);
  EXPECT_EQ(empty.wReserved1, 0x1111);
}

TEST(PropertyValueTest, StartsEmptyAndFreesItsText) {
  PropertyValue value;
  EXPECT_TRUE(IsAllZero(*value));
  value.Get()->vt = VT_BSTR;
  value.Get()->bstrVal = SysAllocString(OLESTR("freed by the destructor"));
}

}  // namespace
