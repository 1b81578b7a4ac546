// How far into its input a handler looks for the start of an archive.
#ifndef SRC_COMMON_SCANLIMIT_H_
#define SRC_COMMON_SCANLIMIT_H_

#include "interfaces/ArchiveInterfaces.h"

// Every run passes it to the handler's Open as maxCheckStartPosition, and the archive module's
// handlers take it when Open is given none.
inline constexpr UInt64 kMaxCheckStartPosition = 0x800000;

#endif  // SRC_COMMON_SCANLIMIT_H_
