// FakeScript: the table of items that the scripted fake handler serves, read from the "archive".
//
// The archive that the fake handler is asked to open is a text script, one directive a line:
//
//   # a comment; blank lines are ignored
//   open 0x80004005          the result of Open (default 0)
//   extract 1                the result of Extract after every item has been served (default 0)
//   item KEY=VALUE ...       one item, in order
//
// Item keys: path, attrib, isdir, mtime, size (the properties 3, 9, 6, 12 and 7), each with a
// value of the form
//   empty | nullbstr | bstr:TEXT | bool:0|1 | ui1:N | ui2:N | ui4:N | ui8:N | i4:N | i8:N |
//   filetime:N | fail:HRESULT
// (an absent property is empty); data=TEXT (the item's bytes), repeat=N (data repeated N
// times), result=N (the operation result passed to SetOperationResult, default 0) and ask=N (the
// ask mode of GetStream and PrepareOperation, default 0, or 1 in test mode). TEXT is UTF-8 with
// %XX escapes for a byte (%20 a space, %25 a percent sign). Numbers are decimal or 0x hex and may
// be negative.
//
// Thread safety: none; a script is read once and then only read.
#ifndef TESTS_FAKEMODULE_FAKESCRIPT_H_
#define TESTS_FAKEMODULE_FAKESCRIPT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/ArchiveInterfaces.h"

namespace fakemodule {

// One scripted property value: a type tag and its value, or a GetProperty failure.
struct FakeProperty {
  VARTYPE type = VT_EMPTY;
  int64_t number = 0;
  std::basic_string<WCHAR> text;
  bool null_text = false;
  HRESULT failure = S_OK;  // non-zero: GetProperty returns it
};

struct FakeItem {
  std::map<PROPID, FakeProperty> properties;
  std::string data;
  Int32 operation_result = 0;
  std::optional<Int32> ask_mode;
};

struct FakeScript {
  HRESULT open_result = S_OK;
  HRESULT extract_result = S_OK;
  std::vector<FakeItem> items;
};

// Parses `text`; false for a line it does not understand.
bool ParseFakeScript(const std::string& text, FakeScript* script);

}  // namespace fakemodule

#endif  // TESTS_FAKEMODULE_FAKESCRIPT_H_
