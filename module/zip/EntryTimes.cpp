// Conversions of the zip format's time stamps to FILETIME units.
#include "zip/EntryTimes.h"

#include <ctime>

#include "zip/ExtraFields.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {
namespace {

constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

constexpr uint16_t kNtfsTimesTag = 0x0001;
constexpr size_t kNtfsTimesBytes = 24;
constexpr uint8_t kExtendedTimestampHasMTime = 0x01;

bool FromNtfsField(const uint8_t* field, size_t field_bytes, uint64_t* file_time) {
  // 4 reserved bytes, then tag/size/data records; tag 1 holds mtime, atime and ctime.
  size_t pos = 4;
  while (field_bytes >= pos + 4) {
    uint16_t tag = Le16(field + pos);
    size_t tag_bytes = Le16(field + pos + 2);
    pos += 4;
    if (tag_bytes > field_bytes - pos)
      return false;
    if (tag == kNtfsTimesTag && tag_bytes >= kNtfsTimesBytes) {
      *file_time = Le64(field + pos);
      return true;
    }
    pos += tag_bytes;
  }
  return false;
}

}  // namespace

uint64_t FileTimeFromUnixSeconds(int64_t seconds) {
  return static_cast<uint64_t>((seconds + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond);
}

bool FindUtcModificationTime(const uint8_t* extra, size_t extra_bytes, uint64_t* file_time) {
  const uint8_t* field = nullptr;
  size_t field_bytes = 0;
  if (FindExtraField(extra, extra_bytes, kExtraNtfs, &field, &field_bytes) &&
      FromNtfsField(field, field_bytes, file_time)) {
    return true;
  }
  // Extended timestamp: a flags byte, then the 32-bit signed Unix times that the flags name,
  // modification time first.
  if (FindExtraField(extra, extra_bytes, kExtraExtendedTimestamp, &field, &field_bytes) &&
      field_bytes >= 5 && (field[0] & kExtendedTimestampHasMTime) != 0) {
    *file_time = FileTimeFromUnixSeconds(static_cast<int32_t>(Le32(field + 1)));
    return true;
  }
  return false;
}

bool FileTimeFromDosLocal(uint16_t dos_date, uint16_t dos_time, uint64_t* file_time) {
  std::tm local = {};
  local.tm_year = 80 + (dos_date >> 9);
  local.tm_mon = ((dos_date >> 5) & 0x0F) - 1;
  local.tm_mday = dos_date & 0x1F;
  local.tm_hour = dos_time >> 11;
  local.tm_min = (dos_time >> 5) & 0x3F;
  local.tm_sec = (dos_time & 0x1F) * 2;
  local.tm_isdst = -1;  // let the time zone rules decide, as unzip does
  std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1))
    return false;
  *file_time = FileTimeFromUnixSeconds(static_cast<int64_t>(seconds));
  return true;
}

}  // namespace orvmodule::zip
