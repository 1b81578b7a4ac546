// The commands of orv7z: each one a name, its usage line and the function that runs it.
#ifndef TOOLS_ORV7Z_COMMANDS_H_
#define TOOLS_ORV7Z_COMMANDS_H_

#include <span>
#include <string>

namespace orv7z {

// Exit statuses of the tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;   // the library reported a failed run
inline constexpr int kExitUsageError = 2;  // bad arguments, or an input/output file problem

// One command: `orv7z NAME ARGS...`. Run gets the arguments after the name, already checked to
// number between min_arguments and max_arguments, and returns the exit status.
struct Command {
  const char* name;
  const char* arguments;    // for the usage text, e.g. "xz|gzip ARCHIVE [OUTPUT|-]"
  const char* description;  // for the usage text
  int min_arguments;
  int max_arguments;
  int (*run)(std::span<const std::string> arguments);
};

// Every command, in the order of the usage text. New modes are added here.
std::span<const Command> AllCommands();

// The full usage text.
std::string UsageText();

// "orv7z " and the project's version, with a line end.
std::string VersionText();

// Prints "orv7z: " and `message` with a line end on standard error; returns kExitUsageError.
int UsageError(const std::string& message);

// The format value of the library for a format name ("xz" 1, "zip" 2, "gzip" 3), or 0.
int FormatValue(const std::string& name);

// The memory mode (MemoryCommand.cpp).
int RunMemoryCommand(std::span<const std::string> arguments);

// The file, xz and folder modes (FileCommands.cpp).
int RunFileCommand(std::span<const std::string> arguments);
int RunXzCommand(std::span<const std::string> arguments);
int RunFolderCommand(std::span<const std::string> arguments);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_COMMANDS_H_
