// FakeScript: parsing the fake handler's item table.
#include "FakeScript.h"

#include <cstdlib>
#include <sstream>

#include "support/TextConversion.h"

namespace fakemodule {
namespace {

// Reads a whole number with an optional minus sign. Empty text, a sign alone, or characters left
// after the digits make it fail, and *number is then not written.
bool ParseNumber(const std::string& text, int64_t* number) {
  if (text.empty())
    return false;
  char* end = nullptr;
  const bool negative = text[0] == '-';
  const char* digits = text.c_str() + (negative ? 1 : 0);
  // Base 0 lets the prefix choose: "0x10" is 16, "010" is octal 8 and "10" is ten. A scripted
  // decimal must therefore not be padded with zeros.
  const unsigned long long magnitude = std::strtoull(digits, &end, 0);
  if (end == digits || *end != '\0')
    return false;
  *number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Turns each %XX into the byte with that hex value and copies the rest. Script words end at white
// space, so a space in a value has to be written as %20, and a percent sign as %25.
bool Unescape(const std::string& text, std::string* bytes) {
  bytes->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes->push_back(text[i]);
      continue;
    }
    // Both hex digits must lie inside the text. For "%4", i is 0 and the size is 2, so 0 + 2 >= 2
    // rejects it.
    if (i + 2 >= text.size())
      return false;
    const std::string hex = text.substr(i + 1, 2);
    char* end = nullptr;
    const long value = std::strtol(hex.c_str(), &end, 16);
    if (hex.size() != 2 || *end != '\0')
      return false;
    bytes->push_back(static_cast<char>(value));
    // Skips the two digits; the loop's own step then passes the percent sign.
    i += 2;
  }
  return true;
}

// Reads "kind:rest", split at the first colon, so a bstr text may itself contain colons. Without a
// colon the whole word is the kind and the rest is empty.
bool ParseProperty(const std::string& value, FakeProperty* property) {
  const size_t colon = value.find(':');
  const std::string kind = value.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : value.substr(colon + 1);
  if (kind == "empty")
    return colon == std::string::npos;
  if (kind == "nullbstr") {
    property->type = VT_BSTR;
    property->null_text = true;
    return true;
  }
  if (kind == "bstr") {
    std::string bytes;
    if (!Unescape(rest, &bytes))
      return false;
    property->type = VT_BSTR;
    property->text = testsupport::Utf16(bytes);
    return true;
  }
  // "fail" shares the numeric path: its number is no value but the HRESULT that GetProperty
  // returns, hence VT_EMPTY. A numeric kind without a number, such as plain "ui4", is refused
  // because ParseNumber rejects empty text.
  static const std::map<std::string, VARTYPE> kTypes = {
      {"bool", VT_BOOL}, {"ui1", VT_UI1},           {"ui2", VT_UI2},
      {"ui4", VT_UI4},   {"ui8", VT_UI8},           {"i4", VT_I4},
      {"i8", VT_I8},     {"filetime", VT_FILETIME}, {"fail", VT_EMPTY}};
  const auto type = kTypes.find(kind);
  if (type == kTypes.end() || !ParseNumber(rest, &property->number))
    return false;
  property->type = type->second;
  if (kind == "fail")
    property->failure = static_cast<HRESULT>(property->number);
  return true;
}

// Reads the key=value words of an item line in whatever order they come. A word without '=', an
// unknown key or a bad value fails the item.
bool ParseItem(std::istringstream& words, FakeItem* item) {
  static const std::map<std::string, PROPID> kProperties = {{"path", kpidPath},
                                                            {"attrib", kpidAttrib},
                                                            {"isdir", kpidIsDir},
                                                            {"mtime", kpidMTime},
                                                            {"size", kpidSize}};
  std::string word;
  int64_t repeat = 1;
  while (words >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
      return false;
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    int64_t number = 0;
    if (const auto id = kProperties.find(key); id != kProperties.end()) {
      if (!ParseProperty(value, &item->properties[id->second]))
        return false;
    } else if (key == "data") {
      if (!Unescape(value, &item->data))
        return false;
    } else if (key == "repeat" && ParseNumber(value, &number) && number >= 0) {
      repeat = number;
    } else if (key == "result" && ParseNumber(value, &number)) {
      item->operation_result = static_cast<Int32>(number);
    } else if (key == "ask" && ParseNumber(value, &number)) {
      item->ask_mode = static_cast<Int32>(number);
    } else {
      return false;
    }
  }
  // Repeating waits until all words are read, so repeat= may stand before data=. With "ab%" and 2
  // the result is "ab%ab%"; a repeat of 0 leaves the item without data.
  std::string repeated;
  for (int64_t i = 0; i < repeat; ++i)
    repeated += item->data;
  item->data = std::move(repeated);
  return true;
}

}  // namespace

// Reads one directive per line and stops with false at the first bad one; items from the lines
// before it stay in *script. Items are appended, so the caller should pass a fresh FakeScript. A
// later open or extract line replaces the value of an earlier one.
bool ParseFakeScript(const std::string& text, FakeScript* script) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string directive;
    // Blank lines and lines whose first word starts with '#' are skipped, indented or not. A '#'
    // further along an item line is no comment.
    if (!(words >> directive) || directive[0] == '#')
      continue;
    int64_t number = 0;
    std::string value;
    if (directive == "item") {
      FakeItem item;
      if (!ParseItem(words, &item))
        return false;
      script->items.push_back(std::move(item));
    } else if ((directive == "open" || directive == "extract") && (words >> value) &&
               ParseNumber(value, &number)) {
      (directive == "open" ? script->open_result : script->extract_result) =
          static_cast<HRESULT>(number);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace fakemodule
