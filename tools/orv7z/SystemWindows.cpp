// orv7z on Windows: the arguments come from the wide command line and files open by their UTF-16
// names, so that a name outside the ANSI code page arrives whole.
#include <windows.h>
// windows.h first.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "orv7z/System.h"
#include "orv7z/Utf16Text.h"

namespace {

bool IsFolderMode(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFDIR;
}

}  // namespace

// The wide entry point (linked with -municode): the C runtime splits the command line by the
// same rules as for main, but keeps every character.
int wmain(int argc, wchar_t** argv) {
  // Archives come in and data goes out byte for byte: the C runtime's text mode would turn
  // "\r\n" into "\n" on the way in and every "\n" into "\r\n" on the way out (and the library's
  // messages on standard output keep their "\n" alike).
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(orv7z::Utf8Text(argv[i]));
  return orv7z::RunTool(arguments);
}

namespace orv7z {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(WidePath(path).c_str(), wide_mode.c_str());
}

// The 64-bit forms: a plain stat's size has 32 bits here, too few for an input of 2 GiB or more.
bool StatusOfOpenFile(std::FILE* file, FileStatus* status) {
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0)
    return false;
  status->folder = IsFolderMode(info.st_mode);
  status->regular = (info.st_mode & _S_IFMT) == _S_IFREG;
  status->size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct _stat64 info {};
  return _wstat64(WidePath(path).c_str(), &info) == 0 && IsFolderMode(info.st_mode);
}

bool Exists(const std::string& path) {
  struct _stat64 info {};
  return _wstat64(WidePath(path).c_str(), &info) == 0;
}

int64_t SeekFile(std::FILE* file, int64_t offset, int origin) {
  if (_fseeki64(file, offset, origin) != 0)
    return -1;
  return _ftelli64(file);
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

// The C runtime's descriptors, which its stdout writes through (the library shares this runtime).
StandardOutputRedirect::~StandardOutputRedirect() {
  if (saved_ >= 0)
    Restore();
}

int StandardOutputRedirect::Redirect(std::FILE* capture) {
  std::fflush(stdout);
  const int saved = _dup(_fileno(stdout));
  if (saved < 0)
    return errno;
  if (_dup2(_fileno(capture), _fileno(stdout)) != 0) {
    const int error = errno;
    _close(saved);
    return error;
  }
  saved_ = saved;
  return 0;
}

int StandardOutputRedirect::Restore() {
  std::fflush(stdout);
  int error = 0;
  if (_dup2(saved_, _fileno(stdout)) != 0) {
    error = errno;
    // Data written afterwards must fail rather than land in the capture.
    _close(_fileno(stdout));
  }
  _close(saved_);
  saved_ = -1;
  std::clearerr(stdout);
  return error;
}

namespace {

// A new name in the system's temporary folder.
std::wstring TemporaryName(const wchar_t* prefix) {
  wchar_t folder[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0)
    return {};
  return std::wstring(folder) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" +
         std::to_wstring(reinterpret_cast<uintptr_t>(&folder) & 0xFFFF);
}

}  // namespace

// "D": deleted when closed, by the system also when the process ends otherwise.
std::FILE* OpenScratchStream() {
  const std::wstring name = TemporaryName(L"orv7z-messages-");
  if (name.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(name.c_str(), L"w+bD");
}

// The library opens the archive and its output by name without sharing deletion, which a file
// made to go away on close (FILE_FLAG_DELETE_ON_CLOSE) requires: Windows has no nameless file
// that it could open, so the scratch files stay in a temporary folder that signals remove.
AnonymousFile::~AnonymousFile() = default;

bool AnonymousFile::Create(const std::string& folder) {
  (void)folder;
  (void)descriptor_;
  errno = ENOTSUP;
  return false;
}

int MakePrivateFolder(const std::string& path) {
  // A new folder inherits the access of the folder it is made in; the temporary folder's is
  // the user's own.
  return _wmkdir(WidePath(path).c_str()) == 0 ? 0 : errno;
}

int MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                  replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
    return 0;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    return EEXIST;
  if (error == ERROR_ACCESS_DENIED)
    return EACCES;
  if (error == ERROR_DISK_FULL)
    return ENOSPC;
  return EIO;
}

int RemovePath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (DeleteFileW(wide.c_str()) || RemoveDirectoryW(wide.c_str()))
    return 0;
  return GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
}

bool FolderIsWritable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path.empty() ? "." : path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Without file identities at hand, an item counts as made by the run when it was absent before.
ItemFiles::ItemFiles(std::vector<Item> items) : items_(std::move(items)) {
  before_.reserve(items_.size());
  for (const Item& item : items_)
    before_.push_back(Exists(item.path) ? 1 : 0);
}

const char* ItemFiles::RemovePartial() const {
  for (size_t i = items_.size(); i-- > 0;) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring wide = WidePath(items_[i].path);
    if (before_[i] != 0 || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
      continue;
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || size >= items_[i].size)
      return nullptr;
    DeleteFileW(wide.c_str());
    return items_[i].path.c_str();
  }
  return nullptr;
}

namespace {

// The registered removals, read by the console handler's thread.
struct CleanupSlot {
  std::atomic<int> kind{0};  // 0 free, 1 file, 2 folder, 3 item files
  std::wstring path;
  const ItemFiles* items = nullptr;
};
CleanupSlot cleanup_slots[8];

int TakeSlot(int kind, const std::string& path, const ItemFiles* items) {
  for (int i = 0; i < 8; ++i) {
    CleanupSlot& slot = cleanup_slots[i];
    int expected = 0;
    if (!slot.kind.compare_exchange_strong(expected, -1))
      continue;
    slot.path = WidePath(path);
    slot.items = items;
    slot.kind.store(kind);
    return i;
  }
  return -1;
}

// A file that the library still holds open cannot go while it does: Windows ends the process
// after this returns, and closes the handle only then.
BOOL WINAPI CleanUpOnConsoleEvent(DWORD event) {
  (void)event;
  for (CleanupSlot& slot : cleanup_slots) {
    switch (slot.kind.load()) {
      case 1:
        DeleteFileW(slot.path.c_str());
        break;
      case 2: {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(slot.path), ignored);
        break;
      }
      case 3:
        slot.items->RemovePartial();
        break;
      default:
        break;
    }
  }
  return FALSE;  // the default handler ends the process
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path, Kind kind)
    : slot_(TakeSlot(kind == Kind::kFile ? 1 : 2, path, nullptr)) {}

RemoveOnSignal::RemoveOnSignal(const ItemFiles* items) : slot_(TakeSlot(3, {}, items)) {}

RemoveOnSignal::~RemoveOnSignal() {
  if (slot_ >= 0)
    cleanup_slots[slot_].kind.store(0);
}

void InstallSignalCleanup() {
  SetConsoleCtrlHandler(CleanUpOnConsoleEvent, TRUE);
}

}  // namespace orv7z
