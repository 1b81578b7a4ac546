// Fuzz body: the path functions over arbitrary UTF-16 text, with the invariants they keep.
#include <memory>

#include "FuzzHarnesses.h"
#include "fs/CaseFolding.h"
#include "fs/PathSyntax.h"
#include "text/WideString.h"

namespace {

// The input's units in a block of exactly units + 1, so that any read past the terminator is
// out of bounds for the address sanitizer.
struct Text {
  Text(const uint8_t* data, size_t units) : units_(units), block(new WCHAR[units + 1]) {
    for (size_t i = 0; i < units; ++i) {
      block[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    block[units] = 0;
    // The text ends at its first 0 unit, as the functions read it.
    length = 0;
    while (block[length] != 0)
      ++length;
  }
  size_t units_;
  std::unique_ptr<WCHAR[]> block;
  size_t length;
};

void CheckPosition(const WCHAR* p, size_t length, int32_t position) {
  FUZZ_CHECK(position >= -1);
  FUZZ_CHECK(position < static_cast<int32_t>(length));
  (void)p;
}

void CheckText(const WCHAR* p, size_t length) {
  const int32_t first = FirstSlashIndex(p);
  CheckPosition(p, length, first);
  if (first >= 0) {
    FUZZ_CHECK(IsSlash(p[first]));
    for (int32_t i = 0; i < first; ++i)
      FUZZ_CHECK(!IsSlash(p[i]));
  } else {
    for (size_t i = 0; i < length; ++i)
      FUZZ_CHECK(!IsSlash(p[i]));
  }

  const int32_t colon = StreamColonIndex(p);
  CheckPosition(p, length, colon);
  if (colon >= 0) {
    FUZZ_CHECK(p[colon] == u':');
    for (int32_t i = colon + 1; i < static_cast<int32_t>(length); ++i)
      FUZZ_CHECK(!IsSlash(p[i]));
  }

  const uint32_t root = RootLength(p);
  FUZZ_CHECK(root <= length);
  if (root > 0)
    FUZZ_CHECK(IsSlash(p[root - 1]));
  if (StartsWithDriveRoot(p)) {
    FUZZ_CHECK(HasDriveLetter(p));
    FUZZ_CHECK(root == 3);
  }
  if (IsBareDriveRoot(p))
    FUZZ_CHECK(root == length && (length == 3 || length == 7));
  if (HasExtendedUncPrefix(p))
    FUZZ_CHECK(HasExtendedPrefix(p));
  if (HasExtendedPrefix(p))
    FUZZ_CHECK(ExtendedRootLength(p) <= length);
  FUZZ_CHECK(UncServerLength(p) <= length);
  FUZZ_CHECK(UncShareLength(p) <= length);

  WideString text(p);
  FUZZ_CHECK(text.length() == length);
  const int32_t last = LastSlashIndex(text);
  CheckPosition(p, length, last);
  if (last >= 0) {
    FUZZ_CHECK(IsSlash(p[last]));
    FUZZ_CHECK(last >= first);
  }
  AppendTrailingSlash(&text);
  if (length == 0) {
    FUZZ_CHECK(text.length() == 0);
  } else {
    FUZZ_CHECK(text.length() == length || text.length() == length + 1);
    FUZZ_CHECK(IsSlash(text[text.length() - 1]));
    FUZZ_CHECK(text[text.length()] == 0);
  }
}

}  // namespace

int FuzzPathSyntax(const uint8_t* data, size_t size) {
  const size_t units = size / 2;
  Text whole(data, units);
  CheckText(whole.block.get(), whole.length);
  // Every suffix too, as the functions are applied to the rest of a path.
  for (size_t start = 1; start < whole.length && start < 16; ++start) {
    CheckText(whole.block.get() + start, whole.length - start);
  }
  // Case folding: reflexive and symmetric on two halves of the input.
  const size_t half = units / 2;
  Text a(data, half);
  Text b(data + 2 * half, units - half);
  FUZZ_CHECK(EqualIgnoringCase(a.block.get(), a.block.get()));
  FUZZ_CHECK(EqualIgnoringCase(a.block.get(), b.block.get()) ==
             EqualIgnoringCase(b.block.get(), a.block.get()));
  return 0;
}
