// Helpers shared by the tests: the Windows side, for the suite that runs under Wine (temporary
// folders, the host's tools, captured output).
//
// The archive-making tools (xz, gzip, zip, python3) are the host's Unix programs, which Wine
// starts from CreateProcessW; the paths in their commands are translated with Wine's own
// wine_get_unix_file_name and wine_get_dos_file_name.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/TestSupport.h"

namespace testsupport {
namespace {

// Wine's path translations (exported by its kernel32); null on a system that is not Wine.
using UnixNameFunc = char*(__cdecl*)(LPCWSTR dos_name);
using DosNameFunc = WCHAR*(__cdecl*)(const char* unix_name);

template <typename Function>
Function WineFunction(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr)
    return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

// The host's name of a Windows path; throws when the system is not Wine.
std::string UnixName(const std::filesystem::path& path) {
  static const auto to_unix = WineFunction<UnixNameFunc>("wine_get_unix_file_name");
  if (to_unix == nullptr)
    throw std::runtime_error("the host's tools need Wine");
  char* name = to_unix(std::filesystem::absolute(path).c_str());
  if (name == nullptr)
    throw std::runtime_error("no host name for " + path.string());
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// The Windows name of a host path; the path itself when the system is not Wine.
std::filesystem::path DosName(const std::string& unix_name) {
  static const auto to_dos = WineFunction<DosNameFunc>("wine_get_dos_file_name");
  if (to_dos == nullptr)
    return unix_name;
  WCHAR* name = to_dos(unix_name.c_str());
  if (name == nullptr)
    return unix_name;
  std::filesystem::path result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// An absolute Windows path: "C:\x", "C:/x" or "\\?\...".
bool IsWindowsPath(const std::string& text) {
  const bool drive = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                     text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  return drive || text.rfind("\\\\", 0) == 0;
}

std::string PosixQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = "orvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(GetTickCount64());
    if (CreateDirectoryW((base / name).c_str(), nullptr)) {
      path_ = base / name;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders made by tests must not stop the cleanup.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path_, ignored);
}

int RunCommand(const std::string& command) {
  // Wine starts a Unix program but neither waits for it nor reports its exit status, so the
  // script writes its status to a file, which appears whole (renamed into place) when it is done.
  TempDir work;
  const std::string status = UnixName(work / "status");
  WriteFileText(work / "command.sh",
                "PATH=/usr/local/bin:/usr/bin:/bin\n"
                "cd " +
                    PosixQuote(UnixName(std::filesystem::current_path())) + " || exit 126\n" +
                    "( " + command +
                    "\n)\n"
                    "echo $? >" +
                    PosixQuote(status + ".part") +
                    "\n"
                    "mv " +
                    PosixQuote(status + ".part") + " " + PosixQuote(status) + "\n");
  // The arguments reach the Unix program as they are written: the script by its host name.
  const std::string script = UnixName(work / "command.sh");
  std::wstring line = L"\"" + DosName("/bin/sh").wstring() + L"\" \"" +
                      std::wstring(script.begin(), script.end()) + L"\"";
  std::fflush(nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  // Wine starts a Unix program without handing out a process or thread handle (hThread is left
  // unset): only handles that were handed out are closed.
  if (process.hProcess != nullptr) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Ten minutes at most: longer than any archive tool takes here.
  for (int waited_ms = 0; waited_ms < 600000; waited_ms += 5) {
    std::ifstream in(work / "status");
    int code = -1;
    if (in >> code)
      return code;
    Sleep(5);
  }
  return -1;
}

std::string ShellQuote(const std::string& text) {
  // The shell is the host's: a Windows path becomes the host's name of the same file.
  return PosixQuote(IsWindowsPath(text) ? UnixName(text) : text);
}

std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  TempDir work;
  const std::filesystem::path name = work / "stdout";
  // Binary, so that the C runtime writes the bytes as they are.
  int file = _wopen(name.c_str(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, 0600);
  if (file < 0)
    throw std::runtime_error("cannot make the capture file");
  int saved = _dup(1);
  _dup2(file, 1);
  auto restore = [&] {
    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    _close(file);
  };
  try {
    body();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  const std::vector<uint8_t> bytes = ReadFileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

unsigned UnprivilegedUid() {
  return 65534;
}

bool RunsAsRoot() {
  return false;
}

int RunUnprivileged(const std::function<int()>&) {
  // Windows has no fork and no uid to drop to: privileges could not be dropped.
  return 125;
}

int OpenHandleCount() {
  // Wine's GetProcessHandleCount always reports 0, so under Wine the tests that compare counts
  // see no difference (IsFileOpen checks a file itself there); on Windows they see every handle
  // the process holds.
  DWORD count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &count))
    return -1;
  return static_cast<int>(count);
}

bool IsFileOpen(const std::filesystem::path& path) {
  // Without sharing, the open fails while any handle with data access is held on the file.
  // Wine's server enforces share modes between handles as Windows does, also within a process.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, /*dwShareMode=*/0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION)
    return true;
  throw std::runtime_error("cannot examine " + path.string() + " (error " + std::to_string(error) +
                           ")");
}

std::filesystem::path FixturesDir() {
  const char* dir = std::getenv("ORV_TEST_FIXTURES");
  if (dir == nullptr)
    return std::filesystem::path("tests/fixtures");
  // The build names the folder by its host path.
  return dir[0] == '/' ? DosName(dir) : std::filesystem::path(dir);
}

}  // namespace testsupport
