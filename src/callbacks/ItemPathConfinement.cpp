// Confinement of item paths: the syntax rule, and no writing through links already on disk.
#include "callbacks/ItemPathConfinement.h"

#include "fs/Attributes.h"
#include "fs/PathSyntax.h"

namespace {

bool IsLinkAttributes(uint32_t attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolderAttributes(uint32_t attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SameText(const WideString& a, const WideString& b) {
  if (a.length() != b.length())
    return false;
  for (uint32_t i = 0; i < a.length(); ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

}  // namespace

bool LeavesOutputLocation(const WideString& item_path) {
  const uint32_t length = item_path.length();
  if (length > 0 && IsSlash(item_path[0]))
    return true;
  if (length > 1 && item_path[1] == u':')
    return true;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && !IsSlash(item_path[i]))
      continue;
    if (i - start == 2 && item_path[start] == u'.' && item_path[start + 1] == u'.')
      return true;
    start = i + 1;
  }
  return false;
}

bool ReachesThroughLink(const WideString& output_directory, const WideString& item_path,
                        bool include_item, WideString* verified_parent, bool* parent_exists) {
  if (parent_exists != nullptr)
    *parent_exists = false;
  const int32_t last_slash = LastSlashIndex(item_path);
  if (last_slash > 0) {
    const WideString parent = WideString::Concatenate(
        output_directory, WideString::FromPrefix(static_cast<uint32_t>(last_slash), item_path));
    if (SameText(parent, *verified_parent)) {
      if (parent_exists != nullptr)
        *parent_exists = true;
    } else {
      bool all_folders = true;
      for (uint32_t i = 1; i <= static_cast<uint32_t>(last_slash) && all_folders; ++i) {
        // A level ends at each separator that follows a component.
        if (!IsSlash(item_path[i]) || IsSlash(item_path[i - 1]))
          continue;
        const WideString level =
            WideString::Concatenate(output_directory, WideString::FromPrefix(i, item_path));
        const uint32_t attributes = QueryAttributes(level.data());
        if (IsLinkAttributes(attributes))
          return true;
        all_folders = IsFolderAttributes(attributes);
      }
      if (all_folders) {
        verified_parent->Assign(parent);
        if (parent_exists != nullptr)
          *parent_exists = true;
      }
    }
  }
  if (!include_item)
    return false;
  const WideString item = WideString::Concatenate(output_directory, item_path);
  return IsLinkAttributes(QueryAttributes(item.data()));
}
