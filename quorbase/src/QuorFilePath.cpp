// QuorFilePath: the folder part of a path, taken from its text alone.
#include "quorbase/QuorFilePath.h"

namespace {

bool IsSeparator(WCHAR unit) {
  return unit == u'\\' || unit == u'/';
}

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// The first `end` units of `text` as a folder: final separators dropped, unless they are all
// that is left of a root ("\" or "C:\"), which stays whole.
QuorString FolderOfPrefix(const WCHAR* text, size_t end) {
  size_t kept = end;
  while (kept > 0 && IsSeparator(text[kept - 1]))
    --kept;
  if (kept == 0 && end > 0)
    return QuorString(text, 1);
  if (kept == 2 && end > 2 && IsAsciiLetter(text[0]) && text[1] == u':') {
    return QuorString(text, 3);
  }
  return QuorString(text, kept);
}

}  // namespace

QuorFilePath::QuorFilePath(const QuorString& path, bool is_folder)
    : path_(path), is_folder_(is_folder) {}

QuorFilePath::~QuorFilePath() = default;

QuorString QuorFilePath::GetDirectory() const {
  const WCHAR* text = path_.Text();
  const size_t length = path_.Length();
  if (length == 0)
    return QuorString(nullptr);
  if (is_folder_)
    return FolderOfPrefix(text, length);
  size_t last = length;
  for (size_t i = length; i > 0; --i) {
    if (IsSeparator(text[i - 1])) {
      last = i - 1;
      break;
    }
  }
  if (last == length)
    return QuorString(OLESTR("."));
  // Keep the separator itself so that a root ("\x", "C:\x") stays rooted.
  return FolderOfPrefix(text, last + 1);
}
