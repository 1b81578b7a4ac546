// QuorString: owned UTF-16 text.
#include "quorbase/QuorString.h"

// Copies the caller's text into an owned string; a null pointer gives empty text, whatever length
// comes with it.
QuorString::QuorString(const WCHAR* text) {
  if (text != nullptr)
    text_ = text;
}

QuorString::QuorString(const WCHAR* text, size_t length_units) {
  if (text != nullptr)
    text_.assign(text, length_units);
}

QuorString::QuorString(const QuorString& other) = default;
QuorString& QuorString::operator=(const QuorString& other) = default;
QuorString::~QuorString() = default;
