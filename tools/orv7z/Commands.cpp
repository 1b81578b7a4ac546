// The table of orv7z's commands, the usage text and the messages of the tool's own errors.
#include "orv7z/Commands.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace orv7z {
namespace {

// Ties each command word to its handler, argument limits and help text in one table, which
// AllCommands hands out and UsageText prints in table order. The error functions further down
// print a message on standard error and return the matching exit status, so a command can report
// and return in one statement. Handlers such as RunFileCommand index their arguments without
// counting them, so a row's limits must fit what its handler reads: file has 3 and 3 because
// arguments[0] to arguments[2] are used.
const Command kCommands[] = {
    {"x", "[-c] [-f] [-k] ARCHIVE... [DEST]",
     "Extracts each ARCHIVE, of the format that its first bytes show (xz, gzip, zip). An xz or\n"
     "      gzip file becomes a file named as unxz and gunzip name it (the name less .xz or .gz;\n"
     "      .txz and .tgz become .tar), beside ARCHIVE or in the folder DEST, under that name "
     "only\n"
     "      once complete; with -c, and from standard input (-), the data goes to standard\n"
     "      output. A zip file is extracted into DEST, or the current folder. An existing file is\n"
     "      never replaced without -f. The last of several operands is DEST when it is a folder,\n"
     "      or names nothing and does not end as an archive's name (.gz, .xz, .tgz, .txz, .zip).\n"
     "      -k is accepted and changes nothing: the archive is always kept.",
     "orv7z x photos.zip album", 1, 1 << 20, RunExtractCommand},
    {"list", "ARCHIVE",
     "Lists the items of ARCHIVE (size, modification time in UTC, attributes, name) and their\n"
     "      totals.",
     "orv7z list photos.zip", 1, 1, RunListCommand},
    {"test", "ARCHIVE",
     "Decodes every item of ARCHIVE and checks it, writing nothing; the exit status is 1 when an\n"
     "      item fails.",
     "orv7z test backup.tar.xz", 1, 1, RunTestCommand},
    {"memory", "xz|gzip ARCHIVE [OUTPUT|-]",
     "Reads ARCHIVE into memory, decompresses it with UncompressUsing7ZToBuffer and writes the\n"
     "      data to OUTPUT, or to standard output when OUTPUT is - or not given.",
     "orv7z memory gzip - < notes.txt.gz > notes.txt", 2, 3, RunMemoryCommand},
    {"file", "xz|zip|gzip ARCHIVE OUTFILE|-",
     "Decompresses ARCHIVE with UncompressUsing7ZToFile: an item without a path of its own\n"
     "      (xz, gzip) is written to OUTFILE, or to standard output for -; zip items land under\n"
     "      OUTFILE's folder.",
     "orv7z file gzip notes.txt.gz notes.txt", 3, 3, RunFileCommand},
    {"xz", "ARCHIVE OUTFILE|-",
     "Decompresses the xz file ARCHIVE to OUTFILE (or standard output for -) with UncompressXZ.",
     "orv7z xz - backup.tar < backup.tar.xz", 2, 2, RunXzCommand},
    {"folder", "ARCHIVE FOLDER",
     "Extracts the zip file ARCHIVE into FOLDER with UncompressUsing7ZToFolder, creating the\n"
     "      folder and its parents when missing.",
     "orv7z folder photos.zip album", 2, 2, RunFolderCommand},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run; its length comes from
// the array type, so a new row needs no count changed.
std::span<const Command> AllCommands() {
  return kCommands;
}

std::string UsageText() {
  std::string text =
      "Usage: orv7z [-q] COMMAND ARGUMENTS...\n"
      "Decompresses archives through the Orv7ZipIntf library, which loads the archive\n"
      "library 7z.dll at each call.\n\nCommands:\n";
  for (const Command& command : kCommands) {
    // Only the first line of a description is indented here, so its further lines must carry their
    // own six spaces in the table. The row for list begins "  orv7z list ARCHIVE", then its
    // description and example follow at six spaces. The leading std::string makes each + a string
    // append; two plain char pointers cannot be added.
    text += std::string("  orv7z ") + command.name + " " + command.arguments + "\n      " +
            command.description + "\n      Example: " + command.example + "\n";
  }
  // This part is fixed text, not built from the table or the constants: a changed option or exit
  // status must be changed here too.
  text +=
      "  orv7z --help\n      Shows this text.\n"
      "  orv7z --version\n      Shows the version.\n\n"
      "Options:\n"
      "  -c, --stdout   x writes the data of xz and gzip files to standard output\n"
      "  -f, --force    x replaces existing files\n"
      "  -k, --keep     accepted for x, as gunzip takes it; the archive is always kept\n"
      "  -q, --quiet    shows no progress (progress is shown on a terminal for runs of more\n"
      "                 than about a second, never when standard error is not a terminal)\n"
      "  --             ends the options: what follows is a command or an argument, also when\n"
      "                 it starts with -\n"
      "Options may be joined (-kc) and stand anywhere before --.\n\n"
      "An ARCHIVE of - is standard input, read to its end.\n\n"
      "The library prints its own messages on standard output, without a line end; after a\n"
      "failed run orv7z ends that line. While data goes to standard output, those messages go\n"
      "to standard error. orv7z's own messages go to standard error, as 'orv7z: FILE: reason'.\n\n"
      "A signal (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ) removes the run's temporary files\n"
      "and what x was writing, and ends orv7z by that signal.\n\n"
      "Exit status, the same for the same failure in every command:\n"
      "  0  success\n"
      "  1  the archive is damaged, not of its format or encrypted, or an item failed its check\n"
      "     or was refused; or 7z.dll cannot be used\n"
      "  2  a usage error, or a file that cannot be read or written: a missing or unreadable\n"
      "     archive, an output that cannot be made or written to its end (a full disk, no\n"
      "     permission, a closed standard output), a file that x does not replace without -f\n"
      "  3  out of memory, or the library stopped with an error code of its own\n";
  return text;
}

std::string VersionText() {
  return std::string("orv7z ") + ORV7Z_VERSION + "\n";
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orv7z: %s\nTry 'orv7z --help'.\n", message.c_str());
  return kExitUsageError;
}

// The number arrives as an argument, so the caller has read errno before the printing here can
// alter it.
int FileError(const std::string& name, int error_number) {
  std::fprintf(stderr, "orv7z: %s: %s\n", name.c_str(), std::strerror(error_number));
  return kExitFileError;
}

// RunExtractCommand keeps the highest status of its archives, so one archive that ends here with 1
// and another that ends in FileError with 2 give 2 for the run.
int RunFailed(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "orv7z: %s: %s\n", name.c_str(), reason.c_str());
  return kExitRunFailed;
}

int OutputFailed(const std::string& name) {
  std::fprintf(stderr, "orv7z: %s: could not be written\n", name.c_str());
  return kExitFileError;
}

// The result is for messages and must not be opened as a path. Just the exact text "-" is
// replaced: "-" gives "(stdin)" when output is false, while "./-" comes back unchanged and names a
// real file.
std::string DisplayName(const std::string& path, bool output) {
  if (path == "-")
    return output ? "(stdout)" : "(stdin)";
  return path;
}

}  // namespace orv7z
