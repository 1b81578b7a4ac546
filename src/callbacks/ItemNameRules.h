// The names that Windows cannot hold as an item of the archive names them.
#ifndef SRC_CALLBACKS_ITEMNAMERULES_H_
#define SRC_CALLBACKS_ITEMNAMERULES_H_

#include "text/WideString.h"

// Whose rules for names apply.
enum class NameRules {
  kPosix,    // every name that passes the confinement check can be made as it is written
  kWindows,  // names that Windows keeps for devices or trims are refused
};

// The rules of the system that the library runs on (the file that defines it is chosen by
// CMake). Thread safety: any thread.
NameRules SystemNameRules();

// True under kWindows when one of the components of `item_path` (the text between separators,
// either kind) is:
//   - a device name: CON, PRN, AUX, NUL, or COM or LPT and a digit 1 to 9 (also the superscript
//     digits 1, 2, 3, which Windows counts as digits there), in any case, alone or before an
//     extension or a colon ("aux.txt", "com1.log", "NUL.tar.gz"), with or without spaces
//     between the name and the extension ("con .txt"). Through path text Windows opens the
//     device instead of a file; made through the NT path, the file is one that most programs
//     can neither open nor delete.
//   - a name that ends in a full stop or a space ("a.", "b "; "." itself is the folder), which
//     path text trims, so that the file could not be reached by its own name.
// Always false under kPosix. Pure text; the disk is not consulted.
bool HasWindowsReservedName(const WideString& item_path, NameRules rules);

#endif  // SRC_CALLBACKS_ITEMNAMERULES_H_
