// Modification times of zip entries: NTFS and extended-timestamp extra fields, DOS date/time.
#ifndef MODULE_ZIP_ENTRYTIMES_H_
#define MODULE_ZIP_ENTRYTIMES_H_

#include <cstddef>
#include <cstdint>

namespace orvmodule::zip {

// FILETIME units (100 ns) since 1601-01-01 UTC of a Unix time in seconds.
uint64_t FileTimeFromUnixSeconds(int64_t seconds);

// The UTC modification time from the NTFS (0x000A) field, else the extended-timestamp (0x5455)
// field of `extra`; false when neither holds one.
bool FindUtcModificationTime(const uint8_t* extra, size_t extra_bytes, uint64_t* file_time);

// The DOS date and time read as local time and converted to UTC with the process's time zone,
// as unzip does; false when the C runtime cannot represent it.
bool FileTimeFromDosLocal(uint16_t dos_date, uint16_t dos_time, uint64_t* file_time);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ENTRYTIMES_H_
