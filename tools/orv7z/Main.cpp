// orv7z: reads the options, dispatches the command line to one of the commands, and turns what
// the library may throw into a message and an exit status.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "orv7z/Commands.h"
#include "orv7z/System.h"

namespace orv7z {
namespace {

// What an int thrown by the library means (the codes of Orv7ZipIntf.h).
const char* ThrownCodeText(int code) {
  switch (code) {
    case 20130221:
    case 20130220:
      return "a text is longer than the library's limit";
    case 282228:
      return "a path cannot be converted for printing";
    case 151199:
      return "the archive library reported an item size of an unusable type";
    default:
      return "the library stopped with an error";
  }
}

// Takes one argument that starts with "-" (not "-" alone) into `options`. Returns false when it
// is no option of the tool's.
bool TakeOption(const std::string& argument, Options* options, bool* extract_only) {
  if (argument == "--quiet") {
    options->quiet = true;
  } else if (argument == "--force") {
    options->force = *extract_only = true;
  } else if (argument == "--stdout" || argument == "--to-stdout") {
    options->to_standard_output = *extract_only = true;
  } else if (argument == "--keep") {
    *extract_only = true;
  } else if (argument[1] == '-') {
    return false;
  } else {
    // Letters together, as gunzip takes them: -kc, -fq.
    for (size_t i = 1; i < argument.size(); ++i) {
      switch (argument[i]) {
        case 'q':
          options->quiet = true;
          break;
        case 'f':
          options->force = *extract_only = true;
          break;
        case 'c':
          options->to_standard_output = *extract_only = true;
          break;
        case 'k':  // the archive is always kept
          *extract_only = true;
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

int Dispatch(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> operands;
  bool options_ended = false;
  bool extract_only = false;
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
    } else if (!TakeOption(argument, &options, &extract_only)) {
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
  if (extract_only && name != "x")
    return UsageError("-c, -f and -k are options of x");
  for (const Command& command : AllCommands()) {
    if (name != command.name)
      continue;
    const int count = static_cast<int>(operands.size()) - 1;
    if (count < command.min_arguments || count > command.max_arguments) {
      return UsageError(std::string("usage: orv7z ") + command.name + " " + command.arguments);
    }
    return command.run(options, std::span<const std::string>(operands).subspan(1));
  }
  return UsageError("unknown command '" + name + "'");
}

}  // namespace

// The library ends a call by an exception only after releasing what it made; the tool's own
// temporaries go as the stack unwinds to here.
int RunTool(const std::vector<std::string>& arguments) {
  InstallSignalCleanup();
  try {
    return Dispatch(arguments);
  } catch (const std::bad_alloc&) {
    std::fputs("orv7z: out of memory\n", stderr);
  } catch (const int code) {
    std::fprintf(stderr, "orv7z: %s (code %d)\n", ThrownCodeText(code), code);
  }
  return kExitNoResources;
}

}  // namespace orv7z
