// Walks the id/size records of a zip extra field.
#include "zip/ExtraFields.h"

#include "zip/ZipFormat.h"

namespace orvmodule::zip {

// Steps from record to record by their stated sizes. pos never passes extra_bytes, so the unsigned
// subtractions cannot wrap. On success *data points into extra itself; on false both outputs are
// left untouched.
bool FindExtraField(const uint8_t* extra, size_t extra_bytes, uint16_t id, const uint8_t** data,
                    size_t* data_bytes) {
  size_t pos = 0;
  while (extra_bytes - pos >= 4) {
    uint16_t field_id = Le16(extra + pos);
    size_t field_bytes = Le16(extra + pos + 2);
    pos += 4;
    if (field_bytes > extra_bytes - pos)
      return false;
    if (field_id == id) {
      *data = extra + pos;
      *data_bytes = field_bytes;
      return true;
    }
    pos += field_bytes;
  }
  return false;
}

}  // namespace orvmodule::zip
