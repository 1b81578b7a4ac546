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
