// orv7z: reads the options and dispatches the command line to one of the commands.
#include <cstdio>
#include <string>
#include <vector>

#include "orv7z/Commands.h"
#include "orv7z/System.h"

namespace orv7z {

// Splits the command line into options and operands in one pass, then runs the command that the
// first operand names. Options may stand before or after the command until "--" ends them; help
// and version return as soon as they are met, so later arguments go unread. The operand count is
// checked against the command's own limits before it runs, which lets a command index its required
// arguments without a test.
int RunTool(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    // A lone "-" is standard input or output, an operand.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(UsageText().c_str(), stdout);
      return kExitSuccess;
    } else if (argument == "--version") {
      std::fputs(VersionText().c_str(), stdout);
      return kExitSuccess;
    } else if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
    } else {
      return UsageError("unknown option '" + argument + "'");
    }
  }
  if (operands.empty()) {
    std::fputs(UsageText().c_str(), stderr);
    return kExitUsageError;
  }
  const std::string& name = operands[0];
  if (name == "help") {
    std::fputs(UsageText().c_str(), stdout);
    return kExitSuccess;
  }
  for (const Command& command : AllCommands()) {
    if (name != command.name)
      continue;
    // The command's own name is not counted: "memory xz a.xz" has three operands and a count of 2.
    const int count = static_cast<int>(operands.size()) - 1;
    if (count < command.min_arguments || count > command.max_arguments) {
      return UsageError(std::string("usage: orv7z ") + command.name + " " + command.arguments);
    }
    // The span only views `operands`, which outlives the call.
    return command.run(options, std::span<const std::string>(operands).subspan(1));
  }
  return UsageError("unknown command '" + name + "'");
}

}  // namespace orv7z
