// UTF-16 <-> POSIX names: UTF-8, with WTF-8 for unpaired surrogates and escape units for
// undecodable bytes.
#include "PathConversion.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Utf8Text.h"

namespace orvplatform {
namespace {

bool IsEscapeUnit(uint32_t unit) {
  return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Decodes one UTF-8 sequence at `bytes[*pos]`, or the three-byte form of a surrogate that is not
// an escape unit (WTF-8); returns false (consuming nothing) when none starts there.
bool DecodeOne(const std::string& bytes, size_t* pos, uint32_t* code_point) {
  const size_t length = DecodeUtf8Sequence(reinterpret_cast<const uint8_t*>(bytes.data()) + *pos,
                                           bytes.size() - *pos, code_point);
  // An escape unit's bytes stand for the raw byte, so its three-byte form is escaped itself.
  if (length == 0 || IsEscapeUnit(*code_point))
    return false;
  *pos += length;
  return true;
}

// One decoded part of a name: a code point and the bytes it came from.
struct Piece {
  uint32_t code_point;
  size_t start;
  size_t length;
  bool escaped;  // Each of its bytes b becomes the escape unit U+DC00 + b.
};

void AppendUtf16(uint32_t code_point, std::u16string* out) {
  if (code_point >= 0x10000) {
    code_point -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(code_point));
  }
}

}  // namespace

bool PosixNameFromUtf16(const WCHAR* text, size_t units, std::string* name) {
  name->clear();
  name->reserve(units);
  bool escapes = false;
  for (size_t i = 0; i < units; ++i) {
    uint32_t unit = text[i];
    if (IsLeadSurrogate(unit) && i + 1 < units && IsTrailSurrogate(text[i + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsEscapeUnit(unit)) {
      name->push_back(static_cast<char>(unit & 0xFF));
      escapes = true;
      continue;
    }
    AppendUtf8(unit, name);
  }
  // Raw bytes next to each other may read back as a character (U+DCC3 U+DCA9 as "\u00E9"): such
  // a text would name the same file as another one, so it names none.
  if (escapes && Utf16FromPosixName(*name) != std::u16string_view(text, units)) {
    name->clear();
    return false;
  }
  return true;
}

std::u16string Utf16FromPosixName(const std::string& bytes) {
  std::vector<Piece> pieces;
  pieces.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t start = pos;
    uint32_t code_point;
    if (DecodeOne(bytes, &pos, &code_point)) {
      pieces.push_back({code_point, start, pos - start, false});
    } else {
      pieces.push_back({0, start, 1, true});
      ++pos;
    }
  }
  // A lone lead surrogate followed by a trail unit would read back as a pair, merging two names:
  // its bytes are escaped then, and the escape units are trail units for the piece before it.
  bool next_starts_with_trail = false;
  for (size_t i = pieces.size(); i-- > 0;) {
    Piece& piece = pieces[i];
    if (!piece.escaped && IsLeadSurrogate(piece.code_point) && next_starts_with_trail)
      piece.escaped = true;
    next_starts_with_trail = piece.escaped || IsTrailSurrogate(piece.code_point);
  }
  std::u16string out;
  out.reserve(bytes.size());
  for (const Piece& piece : pieces) {
    if (!piece.escaped) {
      AppendUtf16(piece.code_point, &out);
      continue;
    }
    for (size_t i = 0; i < piece.length; ++i)
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<uint8_t>(bytes[piece.start + i])));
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

bool PosixPath(const WCHAR* path, std::string* posix) {
  size_t units = 0;
  while (path[units] != 0)
    ++units;
  if (!PosixNameFromUtf16(path, units, posix)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  for (char& c : *posix) {
    if (c == '\\')
      c = '/';
  }
  *posix = ResolveDots(*posix);
  return true;
}

}  // namespace orvplatform
