// The commands of orv7z: each one a name, its usage line and the function that runs it.
#ifndef TOOLS_ORV7Z_COMMANDS_H_
#define TOOLS_ORV7Z_COMMANDS_H_

#include <span>
#include <string>

namespace orv7z {

// Exit statuses of the tool, the same for the same failure in every command.
inline constexpr int kExitSuccess = 0;
// The archive is damaged, not of its format, or an item failed its check (the library reported a
// failed run, or a test found errors).
inline constexpr int kExitRunFailed = 1;
// Bad arguments, or a file that the tool cannot read or write itself (a missing archive, a
// refused output), with the system's reason.
inline constexpr int kExitUsageError = 2;

// The options that hold for every command.
struct Options {
  bool quiet = false;  // -q: no progress
};

// One command: `orv7z NAME ARGS...`. Run gets the arguments after the name, already checked to
// number between min_arguments and max_arguments, and returns the exit status.
struct Command {
  const char* name;
  const char* arguments;    // for the usage text, e.g. "xz|gzip ARCHIVE [OUTPUT|-]"
  const char* description;  // for the usage text
  const char* example;      // for the usage text: one command line
  int min_arguments;
  int max_arguments;
  int (*run)(const Options& options, std::span<const std::string> arguments);
};

// Every command, in the order of the usage text. New modes are added here.
std::span<const Command> AllCommands();

// The full usage text.
std::string UsageText();

// "orv7z " and the project's version, with a line end.
std::string VersionText();

// Prints "orv7z: " and `message` with a line end on standard error; returns kExitUsageError.
int UsageError(const std::string& message);

// Prints "orv7z: NAME: " and the system's text for `error_number` on standard error (the name
// of standard input or output for "-"); returns kExitUsageError.
int FileError(const std::string& name, int error_number);

// Prints "orv7z: NAME: " and `reason` on standard error; returns kExitRunFailed.
int RunFailed(const std::string& name, const std::string& reason);

// How a file argument is named in messages: "-" is standard input or output.
std::string DisplayName(const std::string& path, bool output);

// The memory mode (MemoryCommand.cpp).
int RunMemoryCommand(const Options& options, std::span<const std::string> arguments);

// The file, xz and folder modes (FileCommands.cpp).
int RunFileCommand(const Options& options, std::span<const std::string> arguments);
int RunXzCommand(const Options& options, std::span<const std::string> arguments);
int RunFolderCommand(const Options& options, std::span<const std::string> arguments);

// The modes that find the format themselves (ExtractCommand.cpp, ListCommand.cpp,
// TestCommand.cpp).
int RunExtractCommand(const Options& options, std::span<const std::string> arguments);
int RunListCommand(const Options& options, std::span<const std::string> arguments);
int RunTestCommand(const Options& options, std::span<const std::string> arguments);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_COMMANDS_H_
