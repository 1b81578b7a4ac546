// The texts that the library prints on standard output, and the one way they are printed.
#ifndef SRC_CALLBACKS_MESSAGES_H_
#define SRC_CALLBACKS_MESSAGES_H_

#include <cstdint>

// Writes one piece of a message to standard output with its own fputs, and flushes it, so that
// each message has reached the stream when the call that prints it returns. No line end is ever
// added, so a message of several pieces is several calls.
void PrintPiece(const char* piece);

// Errors that the library finds itself: kErrorPrefix, then the text.
inline constexpr char kErrorPrefix[] = "Error: ";
inline constexpr char kPasswordNotDefined[] = "Password is not defined";
inline constexpr char kExtractError[] = "Extract Error";

// A failed item: kItemFailedPrefix, then kItemErrorPrefix and the result's text, or
// kItemErrorNumberPrefix and the result's number.
inline constexpr char kItemFailedPrefix[] = "  :  ";
inline constexpr char kItemErrorPrefix[] = "Error : ";
inline constexpr char kItemErrorNumberPrefix[] = "Error #";

// Announcements of PrepareOperation.
inline constexpr char kTesting[] = "Testing     ";
inline constexpr char kSkipping[] = "Skipping    ";

// The text of an operation result from 1 to 8, or null for any other value (0 included).
const char* OperationResultText(int32_t operation_result);

#endif  // SRC_CALLBACKS_MESSAGES_H_
