// orv7z: dispatches the command line to one of the commands.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "orv7z/Commands.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // Decompressed data goes to standard output byte for byte: the C runtime's text mode would
  // turn every "\n" into "\r\n" (and the library's messages on it keep their "\n" alike).
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    std::fputs(orv7z::UsageText().c_str(), stderr);
    return orv7z::kExitUsageError;
  }
  const std::string& name = arguments[0];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(orv7z::UsageText().c_str(), stdout);
    return orv7z::kExitSuccess;
  }
  if (name == "--version") {
    std::fputs(orv7z::VersionText().c_str(), stdout);
    return orv7z::kExitSuccess;
  }
  for (const orv7z::Command& command : orv7z::AllCommands()) {
    if (name != command.name)
      continue;
    const int count = static_cast<int>(arguments.size()) - 1;
    if (count < command.min_arguments || count > command.max_arguments) {
      return orv7z::UsageError(std::string("usage: orv7z ") + command.name + " " +
                               command.arguments);
    }
    return command.run(std::span<const std::string>(arguments).subspan(1));
  }
  return orv7z::UsageError("unknown command '" + name + "'");
}
