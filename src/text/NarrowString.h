// NarrowString: the library's 8-bit text, the target of the conversion to a code page.
#ifndef SRC_TEXT_NARROWSTRING_H_
#define SRC_TEXT_NARROWSTRING_H_

#include <cstdint>
#include <memory>

#include "text/StringLimits.h"
#include "text/WideString.h"

class NarrowString;
void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page, char default_char,
                 bool* default_used);

// Bytes of text in a code page, in a heap block that the string owns.
//
// Invariants: length() <= capacity() <= kMaxStringCapacity; data() is never null and
// data()[length()] is 0, so data() can be handed to fputs. A new empty string has capacity 3
// (a block of 4 bytes). Only ToMultiByte writes a text into it.
//
// Ownership: not copyable. Thread safety: none; one string is used by one thread at a time.
class NarrowString {
 public:
  NarrowString();
  NarrowString(const NarrowString&) = delete;
  NarrowString& operator=(const NarrowString&) = delete;
  ~NarrowString() = default;

  // Replaces the block by an empty one of `capacity_bytes` + 1 bytes; the old text is not kept.
  // Throws the int kNarrowCapacityError when `capacity_bytes` exceeds kMaxStringCapacity, with
  // the string unchanged.
  // REQUIRES: length() == 0.
  void SetCapacity(uint32_t capacity_bytes);

  const char* data() const { return data_.get(); }
  uint32_t length() const { return length_; }
  uint32_t capacity() const { return capacity_; }

 private:
  friend void ToMultiByte(NarrowString* dest, const WideString& src, uint32_t code_page,
                          char default_char, bool* default_used);

  std::unique_ptr<char[]> data_;
  uint32_t length_ = 0;
  uint32_t capacity_ = 0;
};

#endif  // SRC_TEXT_NARROWSTRING_H_
