// The messages of file-mode extraction, which end with the disk path concerned.
#ifndef SRC_CALLBACKS_FILEMODEMESSAGES_H_
#define SRC_CALLBACKS_FILEMODEMESSAGES_H_

#include "text/WideString.h"

inline constexpr char kCannotOpenOutputFile[] = "Can not open output file";
inline constexpr char kCannotDeleteOutputFile[] = "Can not delete output file";

// Prints "Error: ", then `message`, then `disk_path` in the console's code page (CP_OEMCP, '_'
// for a character it lacks), each with its own fputs and nothing between them.
// Throws what ToMultiByte throws.
void PrintErrorWithPath(const char* message, const WideString& disk_path);

#endif  // SRC_CALLBACKS_FILEMODEMESSAGES_H_
