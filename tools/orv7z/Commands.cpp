// The table of orv7z's commands, the usage text and shared argument helpers.
#include "orv7z/Commands.h"

#include <cstdio>
#include <string>

namespace orv7z {
namespace {

const Command kCommands[] = {
    {"memory", "xz|gzip ARCHIVE [OUTPUT|-]",
     "Reads ARCHIVE into memory, decompresses it with UncompressUsing7ZToBuffer and writes the\n"
     "      data to OUTPUT, or to standard output when OUTPUT is - or not given.",
     2, 3, RunMemoryCommand},
    {"file", "xz|zip|gzip ARCHIVE OUTFILE",
     "Decompresses ARCHIVE with UncompressUsing7ZToFile: an item without a path of its own\n"
     "      (xz, gzip) is written to OUTFILE; zip items land under OUTFILE's folder.",
     3, 3, RunFileCommand},
    {"xz", "ARCHIVE OUTFILE", "Decompresses the xz file ARCHIVE to OUTFILE with UncompressXZ.", 2,
     2, RunXzCommand},
    {"folder", "ARCHIVE FOLDER",
     "Extracts the zip file ARCHIVE into FOLDER with UncompressUsing7ZToFolder, creating the\n"
     "      folder and its parents when missing.",
     2, 2, RunFolderCommand},
};

}  // namespace

std::span<const Command> AllCommands() {
  return kCommands;
}

std::string UsageText() {
  std::string text =
      "Usage: orv7z COMMAND ARGUMENTS...\n"
      "Decompresses archives through the Orv7ZipIntf library, which loads the archive\n"
      "library 7z.dll at each call.\n\nCommands:\n";
  for (const Command& command : kCommands) {
    text += std::string("  orv7z ") + command.name + " " + command.arguments + "\n      " +
            command.description + "\n";
  }
  text +=
      "  orv7z --help\n      Shows this text.\n"
      "  orv7z --version\n      Shows the version.\n\n"
      "The library prints its own messages on standard output, without a line end; after a\n"
      "failed run orv7z ends that line. orv7z's own messages go to standard error.\n\n"
      "Exit status: 0 success; 1 the library reported a failed run; 2 a usage error, or an\n"
      "input or output file that cannot be read or written.\n";
  return text;
}

std::string VersionText() {
  return std::string("orv7z ") + ORV7Z_VERSION + "\n";
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orv7z: %s\nTry 'orv7z --help'.\n", message.c_str());
  return kExitUsageError;
}

int FormatValue(const std::string& name) {
  if (name == "xz")
    return 1;
  if (name == "zip")
    return 2;
  if (name == "gzip")
    return 3;
  return 0;
}

}  // namespace orv7z
