// UTF-16 <-> UTF-8 conversion of names, with WTF-8 for unpaired surrogates.
#include "PathConversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvplatform {
namespace {

bool IsLeadSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsTrailSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Decodes one generalized UTF-8 sequence at `bytes[*pos]`; returns false (consuming nothing)
// when no valid sequence starts there. Surrogate code points are accepted (WTF-8).
bool DecodeOne(const std::string& bytes, size_t* pos, uint32_t* code_point) {
  const size_t size = bytes.size();
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t first = byte(*pos);
  size_t length;
  uint32_t value;
  uint32_t minimum;
  if (first < 0x80) {
    *code_point = first;
    *pos += 1;
    return true;
  } else if (first >= 0xC2 && first <= 0xDF) {
    length = 2, value = first & 0x1F, minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, value = first & 0x0F, minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, value = first & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (size - *pos < length)
    return false;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(*pos + i);
    if ((next & 0xC0) != 0x80)
      return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF)
    return false;
  *code_point = value;
  *pos += length;
  return true;
}

}  // namespace

std::string Wtf8FromUtf16(const WCHAR* text, size_t units) {
  std::string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    uint32_t unit = text[i];
    if (IsLeadSurrogate(unit) && i + 1 < units && IsTrailSurrogate(text[i + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    AppendUtf8(unit, &out);
  }
  return out;
}

std::u16string Utf16FromWtf8(const std::string& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  bool previous_was_lead = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    uint32_t code_point;
    if (!DecodeOne(bytes, &pos, &code_point)) {
      out.push_back(u'\uFFFD');
      ++pos;
      previous_was_lead = false;
      continue;
    }
    // A lead surrogate followed by a trail surrogate, each in three bytes, is not WTF-8: it would
    // read back as the pair that the four-byte form stands for, merging two names.
    if (previous_was_lead && IsTrailSurrogate(code_point))
      code_point = 0xFFFD;
    previous_was_lead = IsLeadSurrogate(code_point);
    if (code_point >= 0x10000) {
      code_point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code_point));
    }
  }
  return out;
}

std::string ResolveDots(const std::string& path) {
  if (path.empty())
    return path;
  size_t leading = 0;  // Up to two leading slashes stay, as a network path has them.
  while (leading < path.size() && path[leading] == '/')
    ++leading;
  const std::string prefix(std::min<size_t>(leading, 2), '/');
  std::vector<std::string> components;
  size_t start = leading;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component == "..") {
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (prefix.empty()) {
        components.push_back(component);  // Above a relative start: kept.
      }                                   // Above the root: the root itself.
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  std::string out = prefix;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i != 0)
      out.push_back('/');
    out.append(components[i]);
  }
  if (out.empty())
    out.push_back('.');
  if (path.back() == '/' && out.back() != '/')
    out.push_back('/');
  return out;
}

std::string PosixPath(const WCHAR* path) {
  size_t units = 0;
  while (path[units] != 0)
    ++units;
  std::string out = Wtf8FromUtf16(path, units);
  for (char& c : out) {
    if (c == '\\')
      c = '/';
  }
  return ResolveDots(out);
}

}  // namespace orvplatform
