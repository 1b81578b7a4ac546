// Printing the file-mode messages with their disk path.
#include "callbacks/FileModeMessages.h"

#include "callbacks/Messages.h"
#include "text/NarrowString.h"
#include "text/ToMultiByte.h"

void PrintErrorWithPath(const char* message, const WideString& disk_path) {
  // Converted first, so that a failed conversion prints nothing at all.
  NarrowString printable;
  ToMultiByte(&printable, disk_path, CP_OEMCP);
  PrintPiece(kErrorPrefix);
  PrintPiece(message);
  PrintPiece(printable.data());
}

void PreparePathMessages() {
  char converted[8];
  WideCharToMultiByte(CP_OEMCP, /*flags=*/0, OLESTR("."), 1, converted, sizeof(converted),
                      /*default_char=*/nullptr, /*used_default_char=*/nullptr);
}
