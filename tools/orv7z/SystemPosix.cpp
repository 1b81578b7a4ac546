// orv7z on POSIX systems: the arguments are already UTF-8 bytes, and files open by those bytes.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "orv7z/System.h"

int main(int argc, char** argv) {
  return orv7z::RunTool(std::vector<std::string>(argv + 1, argv + argc));
}

namespace orv7z {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool StatusOfOpenFile(std::FILE* file, FileStatus* status) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0)
    return false;
  status->folder = S_ISDIR(info.st_mode);
  status->regular = S_ISREG(info.st_mode);
  status->size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link whose target is gone still counts; stat in IsFolder
  // follows it.
  return lstat(path.c_str(), &info) == 0;
}

int64_t SeekFile(std::FILE* file, int64_t offset, int origin) {
  if (fseeko(file, static_cast<off_t>(offset), origin) != 0)
    return -1;
  // fseeko reports only success or failure, so the position has to come from ftello.
  return static_cast<int64_t>(ftello(file));
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

StandardOutputRedirect::~StandardOutputRedirect() {
  if (saved_ >= 0)
    Restore();
}

int StandardOutputRedirect::Redirect(std::FILE* capture) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0)
    return errno;
  if (dup2(fileno(capture), STDOUT_FILENO) < 0) {
    const int error = errno;
    close(saved);
    return error;
  }
  saved_ = saved;
  return 0;
}

int StandardOutputRedirect::Restore() {
  std::fflush(stdout);
  int error = 0;
  if (dup2(saved_, STDOUT_FILENO) < 0) {
    error = errno;
    // Data written afterwards must fail rather than land in the capture.
    close(STDOUT_FILENO);
  }
  close(saved_);
  saved_ = -1;
  std::clearerr(stdout);
  return error;
}

std::FILE* OpenScratchStream() {
  return std::tmpfile();
}

AnonymousFile::~AnonymousFile() {
  if (descriptor_ >= 0)
    close(descriptor_);
}

namespace {

// A file made in `folder` and unlinked at once, where the file system refuses O_TMPFILE (an
// older overlayfs, NFS): only a kill between the two calls could leave it. -1 on failure.
int MakeUnlinkedFile(const std::string& folder) {
  std::string name = folder + "/orv7z-XXXXXX";
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor >= 0 && unlink(name.c_str()) != 0) {
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

}  // namespace

bool AnonymousFile::Create(const std::string& folder) {
#if defined(O_TMPFILE)
  descriptor_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (descriptor_ < 0)
    descriptor_ = MakeUnlinkedFile(folder);
  if (descriptor_ < 0)
    return false;
  path_ = "/proc/self/fd/" + std::to_string(descriptor_);
  // The library opens the file again by this path; without /proc there is no way in.
  if (access(path_.c_str(), W_OK) != 0) {
    const int error = errno;
    close(descriptor_);
    descriptor_ = -1;
    errno = error;
    return false;
  }
  return true;
}

int MakePrivateFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

int MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace)
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
#endif
  // A file system without the no-replace rename: a new link fails on an existing name.
  if (link(from.c_str(), to.c_str()) != 0)
    return errno;
  unlink(from.c_str());
  return 0;
}

int RemovePath(const std::string& path) {
  if (unlink(path.c_str()) == 0)
    return 0;
  if (errno == EISDIR || errno == EPERM)
    return rmdir(path.c_str()) == 0 ? 0 : errno;
  return errno;
}

bool FolderIsWritable(const std::string& path) {
  return access(path.empty() ? "." : path.c_str(), W_OK | X_OK) == 0;
}

ItemFiles::ItemFiles(std::vector<Item> items) : items_(std::move(items)) {
  before_.reserve(items_.size());
  for (const Item& item : items_) {
    struct stat info {};
    before_.push_back(lstat(item.path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino)
                                                           : 0);
  }
}

// Only lstat and unlink: it runs in a signal handler too.
const char* ItemFiles::RemovePartial() const {
  for (size_t i = items_.size(); i-- > 0;) {
    struct stat info {};
    if (lstat(items_[i].path.c_str(), &info) != 0 ||
        static_cast<uint64_t>(info.st_ino) == before_[i])
      continue;
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) >= items_[i].size)
      return nullptr;
    unlink(items_[i].path.c_str());
    return items_[i].path.c_str();
  }
  return nullptr;
}

namespace {

// The registered removals. A slot's fields are written before it is marked used, and read by the
// handler only while it is.
struct CleanupSlot {
  std::atomic<int> kind{0};  // 0 free, 1 file, 2 folder, 3 item files
  char path[PATH_MAX] = {};
  const ItemFiles* items = nullptr;
};
CleanupSlot cleanup_slots[8];

int TakeSlot(int kind, const char* path, const ItemFiles* items) {
  for (int i = 0; i < 8; ++i) {
    CleanupSlot& slot = cleanup_slots[i];
    int expected = 0;
    if (!slot.kind.compare_exchange_strong(expected, -1))
      continue;
    if (path != nullptr && std::strlen(path) < sizeof slot.path)
      std::strcpy(slot.path, path);
    slot.items = items;
    slot.kind.store(kind);
    return i;
  }
  return -1;
}

// The files of a folder, one level, by getdents64 on a stack buffer: no allocation in a handler.
void RemoveFolderInHandler(const char* path) {
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
      if (got <= 0)
        break;
      for (long offset = 0; offset < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
          unlinkat(folder, name, 0);
        offset += entry->d_reclen;
      }
    }
    close(folder);
  }
  rmdir(path);
}

extern "C" void CleanUpAndEnd(int signal_number) {
  const int saved_errno = errno;
  for (CleanupSlot& slot : cleanup_slots) {
    switch (slot.kind.load()) {
      case 1:
        unlink(slot.path);
        break;
      case 2:
        RemoveFolderInHandler(slot.path);
        break;
      case 3:
        slot.items->RemovePartial();
        break;
      default:
        break;
    }
  }
  errno = saved_errno;
  // Ended by the same signal, as the shell that sent it expects: delivered once the handler
  // returns and the signal is unblocked.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path, Kind kind)
    : slot_(TakeSlot(kind == Kind::kFile ? 1 : 2, path.c_str(), nullptr)) {}

RemoveOnSignal::RemoveOnSignal(const ItemFiles* items) : slot_(TakeSlot(3, nullptr, items)) {}

RemoveOnSignal::~RemoveOnSignal() {
  if (slot_ >= 0)
    cleanup_slots[slot_].kind.store(0);
}

void InstallSignalCleanup() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGABRT}) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigfillset(&action.sa_mask);  // one cleanup at a time
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace orv7z
