// orv7z: dispatches the command line to one of the commands.
#include <cstdio>
#include <string>
#include <vector>

#include "orv7z/Commands.h"
#include "orv7z/System.h"

namespace orv7z {

int RunTool(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    std::fputs(UsageText().c_str(), stderr);
    return kExitUsageError;
  }
  const std::string& name = arguments[0];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(UsageText().c_str(), stdout);
    return kExitSuccess;
  }
  if (name == "--version") {
    std::fputs(VersionText().c_str(), stdout);
    return kExitSuccess;
  }
  for (const Command& command : AllCommands()) {
    if (name != command.name)
      continue;
    const int count = static_cast<int>(arguments.size()) - 1;
    if (count < command.min_arguments || count > command.max_arguments) {
      return UsageError(std::string("usage: orv7z ") + command.name + " " + command.arguments);
    }
    return command.run(std::span<const std::string>(arguments).subspan(1));
  }
  return UsageError("unknown command '" + name + "'");
}

}  // namespace orv7z
