// QuorString: an immutable, owned, zero-terminated UTF-16 text.
//
// Ownership: a QuorString owns a copy of the text it was made from; Text() stays valid for the
// string's lifetime. Thread safety: none needed for reading; a string is not changed after
// construction.
#ifndef QUORBASE_QUORSTRING_H_
#define QUORBASE_QUORSTRING_H_

#include <cstddef>
#include <string>

#include "interfaces/SystemApi.h"
#include "quorbase/QuorBaseExport.h"

class QUORBASE_API QuorString {
 public:
  // Copies the zero-terminated `text`; a null pointer makes an empty string.
  explicit QuorString(const WCHAR* text);
  // Copies the first `length_units` units of `text` (which need not be terminated).
  QuorString(const WCHAR* text, size_t length_units);
  QuorString(const QuorString& other);
  QuorString& operator=(const QuorString& other);
  ~QuorString();

  // The text, always zero-terminated, never null.
  const WCHAR* Text() const { return text_.c_str(); }
  // Length in UTF-16 units, without the terminator.
  size_t Length() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }

 private:
  std::basic_string<WCHAR> text_;
};

#endif  // QUORBASE_QUORSTRING_H_
