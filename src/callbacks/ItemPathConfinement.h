// The checks that keep every item that an archive names inside the output location.
#ifndef SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_
#define SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_

#include "text/WideString.h"

// True when `item_path`, as the archive reports it, would leave the folder it is extracted
// under: it begins with a backslash or a slash (a rooted, network or "\\?\" path), its second
// unit is a colon (a drive), or one of its components (the text between separators, either
// kind) is exactly "..". Pure text; the disk is not consulted.
bool LeavesOutputLocation(const WideString& item_path);

// True when a level of `item_path` that already exists under `output_directory` is a symbolic
// link or another reparse point, through which writing would land somewhere else. The levels
// are the item's parent folders, and the item itself too when `include_item` (a folder item,
// whose folder would receive attributes). A level that does not exist ends the check, since
// nothing below it exists either.
//
// `verified_parent` carries, from one item to the next, the last parent folder whose levels
// were all found to be plain folders; an item under the same parent is not looked up again.
// *parent_exists (when given) tells whether the item's parent folder is such a folder, so that
// the caller need not make it.
// REQUIRES: LeavesOutputLocation(item_path) is false; verified_parent is not null.
bool ReachesThroughLink(const WideString& output_directory, const WideString& item_path,
                        bool include_item, WideString* verified_parent,
                        bool* parent_exists = nullptr);

#endif  // SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_
