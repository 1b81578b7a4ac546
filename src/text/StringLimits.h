// The size limit that both string types enforce, and the codes they throw when it is passed.
#ifndef SRC_TEXT_STRINGLIMITS_H_
#define SRC_TEXT_STRINGLIMITS_H_

#include <cstdint>

// The largest capacity, in units, that a string block may have (its block holds one more unit
// for the terminator).
inline constexpr uint32_t kMaxStringCapacity = 0x3FFFFFFF;

// Thrown as a plain int by WideString when a capacity or a text length passes the limit.
inline constexpr int kWideCapacityError = 20130221;
// Thrown as a plain int by NarrowString when a capacity passes the limit.
inline constexpr int kNarrowCapacityError = 20130220;
// Thrown as a plain int by ToMultiByte when the system cannot convert a text.
inline constexpr int kTextConversionError = 282228;

static_assert(kWideCapacityError == 0x13329AD);
static_assert(kNarrowCapacityError == 0x13329AC);
static_assert(kTextConversionError == 0x44E74);

#endif  // SRC_TEXT_STRINGLIMITS_H_
