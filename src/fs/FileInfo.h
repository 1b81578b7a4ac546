// FileInfo: what the file lookup reports about a path.
#ifndef SRC_FS_FILEINFO_H_
#define SRC_FS_FILEINFO_H_

#include <cstdint>

#include "interfaces/SystemApi.h"
#include "text/WideString.h"

// A plain record, filled only by FindFileInfo. A new record has every number and time 0,
// alternate_stream false and an empty name; after a failed lookup its contents are unspecified.
struct FileInfo {
  // Bytes of the file, or of the stream when alternate_stream is true.
  uint64_t size = 0;
  FILETIME creation_time = {};
  FILETIME last_access_time = {};
  FILETIME last_write_time = {};
  // The system's file-attribute bits (FILE_ATTRIBUTE_DIRECTORY for a folder,
  // FILE_ATTRIBUTE_REPARSE_POINT for a reparse point such as a symbolic link).
  uint32_t attributes = 0;
  // True when the record describes an alternate data stream of a file.
  bool alternate_stream = false;
  // The entry's name, not its path (for a stream: the file's name and the stream part).
  WideString name;
};

#endif  // SRC_FS_FILEINFO_H_
