// Fuzz body: sequences of WideString operations, checked after each step against a plain model
// of the text and of the sizing rules.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzHarnesses.h"
#include "text/StringLimits.h"
#include "text/WideString.h"

namespace {

// What a WideString must hold: its text and its capacity.
struct Model {
  std::basic_string<WCHAR> text;
  uint32_t capacity = 3;
};

void Check(const WideString& s, const Model& m) {
  FUZZ_CHECK(s.length() == m.text.size());
  FUZZ_CHECK(s.capacity() == m.capacity);
  FUZZ_CHECK(s.length() <= s.capacity());
  FUZZ_CHECK(s.data() != nullptr);
  FUZZ_CHECK(std::memcmp(s.data(), m.text.data(), m.text.size() * sizeof(WCHAR)) == 0);
  FUZZ_CHECK(s.data()[s.length()] == 0);
}

// Reads the operation stream; past the end every read gives 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  WCHAR Unit() {
    const uint8_t low = Byte();
    return static_cast<WCHAR>(low | (Byte() << 8));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Appending `added` units to a string with this model, as an append must size it.
void GrowForAppend(Model* m, size_t added) {
  if (m->capacity - m->text.size() < added) {
    m->capacity = GrowthTarget(static_cast<uint32_t>(m->text.size() + added));
  }
}

constexpr size_t kMaxLength = 1 << 12;  // keeps sequences fast; the rules do not change above

}  // namespace

int FuzzWideString(const uint8_t* data, size_t size) {
  Reader in(data, size);
  WideString s;
  Model m;
  WideString other;  // a second string to copy from; only its text matters
  std::basic_string<WCHAR> other_text;
  Check(s, m);
  while (!in.done()) {
    const uint8_t op = in.Byte() % 13;
    switch (op) {
      case 0: {  // AppendUnit of a non-zero unit
        if (m.text.size() >= kMaxLength)
          break;
        WCHAR c = in.Unit();
        if (c == 0)
          c = u'x';
        if (m.text.size() == m.capacity)
          m.capacity = GrowthTarget(m.capacity);
        s.AppendUnit(c);
        m.text.push_back(c);
        break;
      }
      case 1: {  // Append of the other string, or of itself
        const bool self = (in.Byte() & 1) != 0;
        const std::basic_string<WCHAR> added = self ? m.text : other_text;
        if (m.text.size() + added.size() > kMaxLength)
          break;
        GrowForAppend(&m, added.size());
        s.Append(self ? s : other);
        m.text += added;
        break;
      }
      case 2: {  // AppendWidened of a few bytes
        char bytes[8] = {};
        const size_t n = in.Byte() % 8;
        for (size_t i = 0; i < n; ++i) {
          bytes[i] = static_cast<char>(in.Byte());
          if (bytes[i] == 0)
            bytes[i] = 'b';
        }
        if (m.text.size() + n > kMaxLength)
          break;
        GrowForAppend(&m, n);
        s.AppendWidened(bytes);
        for (size_t i = 0; i < n; ++i)
          m.text.push_back(static_cast<unsigned char>(bytes[i]));
        break;
      }
      case 3: {  // Assign from the other string
        if (other_text.size() > m.capacity)
          m.capacity = other_text.size();
        s.Assign(other);
        m.text = other_text;
        break;
      }
      case 4:  // Assign to itself: nothing changes
        s.Assign(s);
        break;
      case 5: {  // AssignRange over a prefix of the other string's text
        const uint32_t n = other_text.empty() ? 0 : in.Byte() % (other_text.size() + 1);
        if (n > m.capacity)
          m.capacity = n;
        s.AssignRange(other.data(), n);
        m.text = other_text.substr(0, n);
        break;
      }
      case 6: {  // Truncate
        const uint32_t n = in.Byte();
        s.Truncate(n);
        if (n < m.text.size())
          m.text.resize(n);
        break;
      }
      case 7:
        s.Clear();
        m.text.clear();
        break;
      case 8:  // GrowForOne
        if (m.text.size() >= kMaxLength)
          break;
        m.capacity = GrowthTarget(static_cast<uint32_t>(m.text.size()));
        s.GrowForOne();
        FUZZ_CHECK(s.capacity() > s.length());
        break;
      case 9: {  // SetCapacity, refused below the length
        const uint32_t n = static_cast<uint32_t>(in.Unit()) % (kMaxLength + 1);
        bool thrown = false;
        try {
          s.SetCapacity(n);
        } catch (int code) {
          FUZZ_CHECK(code == kWideCapacityError);
          thrown = true;
        }
        FUZZ_CHECK(thrown == (n < m.text.size()));
        if (!thrown)
          m.capacity = n;
        break;
      }
      case 10: {  // the other string becomes a copy, a prefix or a concatenation
        const uint8_t how = in.Byte() % 3;
        if (how == 0) {
          WideString copy(s);
          Check(copy, {m.text, static_cast<uint32_t>(m.text.size())});
          other = copy;
          other_text = m.text;
        } else if (how == 1) {
          const uint32_t n = in.Byte();
          WideString prefix = WideString::FromPrefix(n, s);
          other_text = m.text.substr(0, n);
          Check(prefix, {other_text, static_cast<uint32_t>(other_text.size())});
          other = prefix;
        } else {
          if (m.text.size() + other_text.size() > kMaxLength)
            break;
          WideString joined = WideString::Concatenate(s, other);
          other_text = m.text + other_text;
          Check(joined, {other_text, static_cast<uint32_t>(other_text.size())});
          other = joined;
        }
        break;
      }
      case 11: {  // construct from zero-terminated units
        std::basic_string<WCHAR> units;
        const size_t n = in.Byte() % 16;
        for (size_t i = 0; i < n; ++i) {
          WCHAR c = in.Unit();
          if (c == 0)
            c = u'z';
          units.push_back(c);
        }
        WideString made(units.c_str());
        Check(made, {units, static_cast<uint32_t>(units.size())});
        break;
      }
      case 12: {  // copy assignment into the fuzzed string
        if (other_text.size() > m.capacity)
          m.capacity = other_text.size();
        s = other;
        m.text = other_text;
        break;
      }
    }
    Check(s, m);
  }
  return 0;
}
