// The commands of orv7z: each one a name, its usage line and the function that runs it.
#ifndef TOOLS_ORV7Z_COMMANDS_H_
#define TOOLS_ORV7Z_COMMANDS_H_

#include <span>
#include <string>

namespace orv7z {

// Exit statuses of the tool, the same for the same failure in every command (README.md and
// orv7z.1 hold the same table).
inline constexpr int kExitSuccess = 0;
// The archive is damaged, not of its format, encrypted, or an item failed its check or was
// refused (the library reported a failed run, or a test found errors); or 7z.dll is unusable.
inline constexpr int kExitRunFailed = 1;
// Bad arguments.
inline constexpr int kExitUsageError = 2;
// A file that the tool or the library cannot read or write: a missing archive, an output that
// cannot be made or written to its end (a full disk, no permission, a closed standard output),
// an existing file that x does not replace; with the system's reason where there is one.
inline constexpr int kExitFileError = 2;
// The system ran out of memory, or the library stopped with an error code of its own.
inline constexpr int kExitNoResources = 3;

// The options that hold for every command.
struct Options {
  bool quiet = false;               // -q: no progress
  bool force = false;               // -f: x replaces existing files
  bool to_standard_output = false;  // -c: x writes the data of xz and gzip files to standard output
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
// of standard input or output for "-"); returns kExitFileError.
int FileError(const std::string& name, int error_number);

// Prints "orv7z: NAME: " and `reason` on standard error; returns kExitRunFailed.
int RunFailed(const std::string& name, const std::string& reason);

// Prints "orv7z: NAME: could not be written" on standard error; returns kExitFileError. For an
// output that the library failed to write, where the system's reason does not reach the tool.
int OutputFailed(const std::string& name);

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
