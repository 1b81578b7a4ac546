// Where each entry may lie: entries whose bytes overlap are refused, so that one compressed blob
// cannot be extracted many times over (the "overlapping files" zip bomb).
#ifndef MODULE_ZIP_ENTRYSPANS_H_
#define MODULE_ZIP_ENTRYSPANS_H_

#include <vector>

#include "zip/ZipEntry.h"

namespace orvmodule::zip {

// Sets every entry's `shares_local_header` (an earlier entry in directory order has the same
// local header) and `next_local_header` (the nearest local header of another entry after its
// own, which its data must end before). O(n log n) in the number of entries.
void MarkEntrySpans(std::vector<ZipEntry>* entries);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ENTRYSPANS_H_
