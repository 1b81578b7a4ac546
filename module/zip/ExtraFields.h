// Lookup of a field in a zip entry's extra data (a run of id, size, data records).
#ifndef MODULE_ZIP_EXTRAFIELDS_H_
#define MODULE_ZIP_EXTRAFIELDS_H_

#include <cstddef>
#include <cstdint>

namespace orvmodule::zip {

// Finds the first field `id` in `extra`; sets `*data` and `*data_bytes` to its contents. A
// record that claims more bytes than remain ends the search (the rest is not trusted).
bool FindExtraField(const uint8_t* extra, size_t extra_bytes, uint16_t id, const uint8_t** data,
                    size_t* data_bytes);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_EXTRAFIELDS_H_
