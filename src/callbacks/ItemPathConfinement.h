// The check that keeps every item path that an archive names inside the output location by its
// text.
#ifndef SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_
#define SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_

#include "text/WideString.h"

// True when `item_path`, as the archive reports it, would leave the folder it is extracted
// under: it begins with a backslash or a slash (a rooted, network or "\\?\" path), its second
// unit is a colon (a drive), or one of its components (the text between separators, either
// kind) is exactly "..". Pure text; the disk is not consulted.
bool LeavesOutputLocation(const WideString& item_path);

#endif  // SRC_CALLBACKS_ITEMPATHCONFINEMENT_H_
