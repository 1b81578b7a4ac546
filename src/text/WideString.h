// WideString: the library's growable text of 16-bit UTF-16 code units.
#ifndef SRC_TEXT_WIDESTRING_H_
#define SRC_TEXT_WIDESTRING_H_

#include <cstdint>
#include <memory>

#include "interfaces/SystemApi.h"
#include "text/StringLimits.h"

// The capacity that an append grows a block to when it needs room for `needed_units`:
// needed + needed / 2, lifted to the next value of the form 16k - 1 (so a grown block of
// capacity + 1 units is a whole number of 16-unit groups). Unsigned 32-bit arithmetic.
constexpr uint32_t GrowthTarget(uint32_t needed_units) {
  return (needed_units + needed_units / 2) | 15u;
}

// A text of UTF-16 units in a heap block that the string owns.
//
// Invariants: length() <= capacity() <= kMaxStringCapacity; data() is never null and
// data()[length()] is 0, so data() can be handed to the system's wide-character calls. The
// length, not a search for a 0 unit, says where the text ends (the text may hold 0 units).
//
// Sizing: a new empty string has capacity 3 (a block of 4 units). Construction, copying and
// assignment allocate a block that fits exactly; only appends take more, by GrowthTarget.
// Nothing ever shrinks a block. Every operation that would need a capacity above
// kMaxStringCapacity throws the int kWideCapacityError and leaves the string unchanged; a failed
// allocation throws std::bad_alloc.
//
// Null text pointers are read as the empty text.
//
// Ownership: a copy owns a block of its own. Thread safety: none; one string is used by one
// thread at a time (distinct strings are independent).
class WideString {
 public:
  // Empty, capacity 3.
  WideString();
  // The units of `text` before its first 0 unit, in an exact block.
  explicit WideString(const WCHAR* text);
  WideString(const WideString& other);
  // Same as Assign(other).
  WideString& operator=(const WideString& other);
  ~WideString() = default;

  // The first min(prefix_units, source.length()) units of `source`, in an exact block.
  static WideString FromPrefix(uint32_t prefix_units, const WideString& source);
  // `first` followed by `second`, in an exact block.
  static WideString Concatenate(const WideString& first, const WideString& second);

  // Replaces the text by `source`'s. The block is replaced by an exact one only when the text
  // does not fit; assigning a string to itself does nothing.
  void Assign(const WideString& source);
  // As Assign(WideString), with the text of `text` up to its first 0 unit.
  void Assign(const WCHAR* text);
  // Replaces the text by the first `units` units of `text`, which need not be terminated.
  // REQUIRES: `text` holds at least `units` units (it may be null when `units` is 0).
  void AssignRange(const WCHAR* text, uint32_t units);

  // Appends `source`'s text (which may be this string's own).
  void Append(const WideString& source);
  // Appends each byte of the zero-terminated `bytes` as the unit of the same value (0x00-0xFF
  // become U+0000-U+00FF; no code page is involved).
  void AppendWidened(const char* bytes);
  // Appends one unit.
  void AppendUnit(WCHAR unit);
  // Grows the block to GrowthTarget(length()), which always exceeds the length.
  void GrowForOne();
  // Moves the text into a new block of `capacity_units` + 1 units. Throws kWideCapacityError
  // when `capacity_units` is below the length or above kMaxStringCapacity.
  void SetCapacity(uint32_t capacity_units);

  // Cuts the text to `length_units` when that is shorter; the block stays.
  void Truncate(uint32_t length_units);
  // Empties the text; the block stays.
  void Clear();

  const WCHAR* data() const { return data_.get(); }
  uint32_t length() const { return length_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  // REQUIRES: index <= length() (the terminator may be read).
  WCHAR operator[](uint32_t index) const { return data_[index]; }

 private:
  // An exact block holding `first_units` units of `first` followed by `second_units` units of
  // `second`. Throws kWideCapacityError when the total exceeds kMaxStringCapacity.
  WideString(const WCHAR* first, size_t first_units, const WCHAR* second, size_t second_units);
  // Makes room for `added_units` more units, growing by GrowthTarget when the room left is
  // smaller. Throws kWideCapacityError when the needed length passes the limit.
  void ReserveForAppend(size_t added_units);

  std::unique_ptr<WCHAR[]> data_;
  uint32_t length_ = 0;
  uint32_t capacity_ = 0;
};

#endif  // SRC_TEXT_WIDESTRING_H_
