// WideString: the library's growable text of 16-bit UTF-16 code units.
#include "text/WideString.h"

#include <cstring>

namespace {

size_t CountUnits(const WCHAR* text) {
  size_t units = 0;
  if (text != nullptr) {
    while (text[units] != 0)
      ++units;
  }
  return units;
}

[[noreturn]] void ThrowCapacityError() {
  throw kWideCapacityError;
}

}  // namespace

WideString::WideString() : data_(new WCHAR[4]), capacity_(3) {
  data_[0] = 0;
}

WideString::WideString(const WCHAR* text) : WideString(text, CountUnits(text), nullptr, 0) {}

WideString::WideString(const WideString& other)
    : WideString(other.data(), other.length_, nullptr, 0) {}

WideString::WideString(const WCHAR* first, size_t first_units, const WCHAR* second,
                       size_t second_units) {
  const size_t total = first_units + second_units;
  if (total > kMaxStringCapacity)
    ThrowCapacityError();
  data_.reset(new WCHAR[total + 1]);
  if (first_units != 0)
    std::memcpy(data_.get(), first, first_units * sizeof(WCHAR));
  if (second_units != 0) {
    std::memcpy(data_.get() + first_units, second, second_units * sizeof(WCHAR));
  }
  data_[total] = 0;
  length_ = capacity_ = static_cast<uint32_t>(total);
}

WideString& WideString::operator=(const WideString& other) {
  Assign(other);
  return *this;
}

WideString WideString::FromPrefix(uint32_t prefix_units, const WideString& source) {
  return WideString(source.data(), prefix_units < source.length_ ? prefix_units : source.length_,
                    nullptr, 0);
}

WideString WideString::Concatenate(const WideString& first, const WideString& second) {
  return WideString(first.data(), first.length_, second.data(), second.length_);
}

void WideString::Assign(const WideString& source) {
  if (&source == this)
    return;
  AssignRange(source.data(), source.length_);
}

void WideString::Assign(const WCHAR* text) {
  const size_t units = CountUnits(text);
  if (units > kMaxStringCapacity)
    ThrowCapacityError();
  AssignRange(text, static_cast<uint32_t>(units));
}

void WideString::AssignRange(const WCHAR* text, uint32_t units) {
  if (units > capacity_) {
    if (units > kMaxStringCapacity)
      ThrowCapacityError();
    // The old text is dropped, so only the new text goes into the new block.
    std::unique_ptr<WCHAR[]> block(new WCHAR[size_t{units} + 1]);
    std::memcpy(block.get(), text, size_t{units} * sizeof(WCHAR));
    data_ = std::move(block);
    capacity_ = units;
  } else if (units != 0) {
    // memmove: the text may be a part of this string's own.
    std::memmove(data_.get(), text, size_t{units} * sizeof(WCHAR));
  }
  length_ = units;
  data_[units] = 0;
}

void WideString::Append(const WideString& source) {
  const uint32_t added = source.length_;  // read first: source may be this string
  ReserveForAppend(added);
  // memmove: when source is this string, its terminator is the first unit overwritten.
  std::memmove(data_.get() + length_, source.data(), size_t{added} * sizeof(WCHAR));
  length_ += added;
  data_[length_] = 0;
}

void WideString::AppendWidened(const char* bytes) {
  const size_t added = bytes == nullptr ? 0 : std::strlen(bytes);
  ReserveForAppend(added);
  WCHAR* out = data_.get() + length_;
  for (size_t i = 0; i < added; ++i)
    out[i] = static_cast<unsigned char>(bytes[i]);
  length_ += static_cast<uint32_t>(added);
  data_[length_] = 0;
}

void WideString::AppendUnit(WCHAR unit) {
  if (length_ == capacity_)
    GrowForOne();
  data_[length_] = unit;
  ++length_;
  data_[length_] = 0;
}

void WideString::GrowForOne() {
  SetCapacity(GrowthTarget(length_));
}

void WideString::SetCapacity(uint32_t capacity_units) {
  // Checked before allocating, so a refused request leaves the string as it was.
  if (capacity_units < length_ || capacity_units > kMaxStringCapacity)
    ThrowCapacityError();
  std::unique_ptr<WCHAR[]> block(new WCHAR[size_t{capacity_units} + 1]);
  std::memcpy(block.get(), data_.get(), (size_t{length_} + 1) * sizeof(WCHAR));
  data_ = std::move(block);
  capacity_ = capacity_units;
}

void WideString::Truncate(uint32_t length_units) {
  if (length_units >= length_)
    return;
  length_ = length_units;
  data_[length_] = 0;
}

void WideString::Clear() {
  length_ = 0;
  data_[0] = 0;
}

void WideString::ReserveForAppend(size_t added_units) {
  if (capacity_ - length_ >= added_units)
    return;
  const size_t needed = size_t{length_} + added_units;
  // A needed length past the limit is refused whatever GrowthTarget would make of it (the
  // 32-bit arithmetic could otherwise wrap for a huge appended text).
  if (needed > kMaxStringCapacity)
    ThrowCapacityError();
  SetCapacity(GrowthTarget(static_cast<uint32_t>(needed)));
}
