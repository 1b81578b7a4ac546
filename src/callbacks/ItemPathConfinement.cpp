// Confinement of item paths by their text.
#include "callbacks/ItemPathConfinement.h"

#include "fs/PathSyntax.h"

// Tests the first two units for a rooted or drive path, then scans the components once; an empty
// path passes.
bool LeavesOutputLocation(const WideString& item_path) {
  const uint32_t length = item_path.length();
  if (length > 0 && IsSlash(item_path[0]))
    return true;
  if (length > 1 && item_path[1] == u':')
    return true;
  uint32_t start = 0;
  // The extra step at i == length closes the last component: "a\.." is caught at i = 4 with start
  // = 2.
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && !IsSlash(item_path[i]))
      continue;
    if (i - start == 2 && item_path[start] == u'.' && item_path[start + 1] == u'.')
      return true;
    start = i + 1;
  }
  return false;
}
