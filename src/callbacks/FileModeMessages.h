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

// Converts a text into the console's code page once, whatever the outcome, so that what the
// system needs for that conversion is loaded before the run writes anything: a message later in
// the run then opens no file, also when the process has no descriptor left by then.
void PreparePathMessages();

#endif  // SRC_CALLBACKS_FILEMODEMESSAGES_H_
