// What orv7z does differently on each system: how it starts, how it opens files by name, and how
// it reaches its standard streams.
#ifndef TOOLS_ORV7Z_SYSTEM_H_
#define TOOLS_ORV7Z_SYSTEM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv7z {

// The tool itself (Main.cpp): each system's entry point calls it with the arguments after the
// program's name, in UTF-8, once standard input and output pass bytes as they are. Returns the
// exit status.
int RunTool(const std::vector<std::string>& arguments);

// Opens the file named by the UTF-8 `path` with the C runtime's `mode` ("rb", "wb"). Returns
// null with errno set on failure; the caller closes the file with std::fclose.
std::FILE* OpenFile(const std::string& path, const char* mode);

// What the system says of a file.
struct FileStatus {
  bool folder = false;
  bool regular = false;
  uint64_t size = 0;  // in bytes, in full on every system; meaningful for a regular file only
};

// The status of the open `file`; false with errno set on failure.
bool StatusOfOpenFile(std::FILE* file, FileStatus* status);

// Whether the UTF-8 `path` names a folder.
bool IsFolder(const std::string& path);

// Whether anything (a file, a folder, a link) is at the UTF-8 `path`.
bool Exists(const std::string& path);

// Moves the open `file` to `offset` from `origin` (SEEK_SET, SEEK_CUR, SEEK_END) in 64 bits and
// returns the new position, or -1 with errno set.
int64_t SeekFile(std::FILE* file, int64_t offset, int origin);

// Whether standard error is a terminal (where progress may be shown).
bool StandardErrorIsTerminal();

// Where the library's messages go during a call: standard output's descriptor (the one its
// fputs writes through) points at `capture` until Restore; the original is kept aside.
// REQUIRES: one at a time.
class StandardOutputRedirect {
 public:
  StandardOutputRedirect() = default;
  ~StandardOutputRedirect();  // restores if Restore was not called, ignoring failure
  StandardOutputRedirect(const StandardOutputRedirect&) = delete;
  StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;

  // Points standard output at `capture`. Returns 0 or the system's error number (standard
  // output closed, or the descriptor could not be moved); nothing is changed then.
  int Redirect(std::FILE* capture);
  // Gives standard output its own descriptor back. Returns 0 or the system's error number:
  // then standard output is closed rather than left pointing at the capture.
  int Restore();

 private:
  int saved_ = -1;  // a duplicate of the original standard output descriptor while redirected
};

// A stream for reading and writing that no name outlives: the system removes it when it is
// closed or the process ends, however it ends. Null with errno set on failure.
std::FILE* OpenScratchStream();

// A file for the library to open by name that disappears with the process: Linux makes it
// without a name in `folder` (O_TMPFILE, else made and unlinked at once) and gives the library
// its /proc/self/fd path. False with errno set where the system has no such files.
class AnonymousFile {
 public:
  AnonymousFile() = default;
  ~AnonymousFile();
  AnonymousFile(const AnonymousFile&) = delete;
  AnonymousFile& operator=(const AnonymousFile&) = delete;

  bool Create(const std::string& folder);
  // The path by which the library and the tool open it while this lives.
  const std::string& Path() const { return path_; }

 private:
  int descriptor_ = -1;
  std::string path_;
};

// Makes the folder `path`, open to its owner only. Returns 0 or the system's error number
// (EEXIST when anything is there).
int MakePrivateFolder(const std::string& path);

// Moves the file `from` to `to` on the same volume. Without `replace`, a file already at `to`
// stays and EEXIST is returned, also when it appears meanwhile. Returns 0 or the error number.
int MoveIntoPlace(const std::string& from, const std::string& to, bool replace);

// Removes the file at `path`, or the empty folder. Returns 0 or the system's error number.
int RemovePath(const std::string& path);

// Whether the folder at `path` may be written to by this process.
bool FolderIsWritable(const std::string& path);

// The files that a run writes, in the order it writes them, with their expected sizes, for
// taking away the one being written when the run is cut short: the last of them that the run
// made (absent or another file before it) if it is shorter than its size. Thread safety: none.
class ItemFiles {
 public:
  struct Item {
    std::string path;
    uint64_t size = 0;
  };
  // Notes which of `items` stand on disk now.
  explicit ItemFiles(std::vector<Item> items);
  // Removes the item being written, as above, if any; returns its path (empty when none).
  // Safe in a signal handler once constructed.
  const char* RemovePartial() const;

 private:
  std::vector<Item> items_;
  std::vector<uint64_t> before_;  // each item's identity before the run; 0 when absent
};

// What a signal (on Windows, a console's Ctrl-C, Ctrl-Break or close) leaves to be removed while
// one lives: a file, a folder with the files in it (one level), or the partial one of a run's
// item files. Registration does not remove anything itself. REQUIRES: at most 8 at a time.
class RemoveOnSignal {
 public:
  enum class Kind { kFile, kFolder };
  RemoveOnSignal(const std::string& path, Kind kind);
  explicit RemoveOnSignal(const ItemFiles* items);
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

 private:
  int slot_ = -1;
};

// Handles SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ and SIGABRT (each one that was not ignored
// when the process started, so that nohup and a shell's background jobs keep theirs): removes
// what is registered with RemoveOnSignal and ends the process by the same signal. On Windows,
// the console's events alike.
void InstallSignalCleanup();

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_SYSTEM_H_
