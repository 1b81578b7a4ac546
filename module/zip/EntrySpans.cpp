// The spans of a zip archive's entries, from their local header offsets alone.
#include "zip/EntrySpans.h"

#include <algorithm>
#include <cstdint>

namespace orvmodule::zip {

void MarkEntrySpans(std::vector<ZipEntry>* entries) {
  std::vector<size_t> order(entries->size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // By offset, and in directory order among entries of one offset: the first of them keeps it.
  std::sort(order.begin(), order.end(), [entries](size_t a, size_t b) {
    const uint64_t offset_a = (*entries)[a].local_header_offset;
    const uint64_t offset_b = (*entries)[b].local_header_offset;
    return offset_a != offset_b ? offset_a < offset_b : a < b;
  });
  bool has_next = false;
  uint64_t next = 0;
  for (size_t i = order.size(); i-- > 0;) {
    ZipEntry& entry = (*entries)[order[i]];
    entry.shares_local_header =
        i > 0 && (*entries)[order[i - 1]].local_header_offset == entry.local_header_offset;
    entry.has_next_local_header = has_next;
    entry.next_local_header = next;
    if (!entry.shares_local_header) {
      has_next = true;
      next = entry.local_header_offset;
    }
  }
}

}  // namespace orvmodule::zip
