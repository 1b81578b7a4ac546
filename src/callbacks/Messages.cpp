// Printing of message pieces and the texts of operation results.
#include "callbacks/Messages.h"

#include <cstdio>

void PrintPiece(const char* piece) {
  std::fputs(piece, stdout);
  // A host on another C runtime (a Visual Studio host on the UCRT) has a stdout buffer of its
  // own: only text that has reached the stream shows where it happened among the host's output.
  std::fflush(stdout);
}

const char* OperationResultText(int32_t operation_result) {
  // The texts are literals with static storage: callers may keep the pointer and must not free it.
  switch (operation_result) {
    case 1:
      return "Unsupported Method";
    case 2:
      return "Data Error";
    case 3:
      return "CRC Failed";
    case 4:
      return "Unavailable data";
    case 5:
      return "Unexpected end of data";
    case 6:
      return "There are some data after the end of the payload data";
    case 7:
      return "Is not archive";
    case 8:
      return "Headers Error";
    default:
      return nullptr;
  }
}
