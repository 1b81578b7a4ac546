// Helpers shared by the tests: the Windows side, for the suite that runs under Wine (temporary
// folders, the host's tools, Windows programs, captured output).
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

#include "common/UniqueHandle.h"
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

// A process or thread handle from CreateProcessW, closed with CloseHandle; invalid is null.
struct ProcessHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};
using ProcessHandle = UniqueHandle<ProcessHandleTraits>;

// UTF-8 to the system's UTF-16.
std::wstring Wide(const std::string& utf8) {
  const std::basic_string<WCHAR> wide = Utf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

// One argument of a command line, quoted so that the C runtime's parsing (and
// CommandLineToArgvW's) gives it back as it is: inside quotes, backslashes are literal except
// before a quote, where each one is doubled and the quote itself escaped.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote must not be escaped by the argument's own final backslashes.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A file that a child process inherits as one of its standard handles.
UniqueFileHandle InheritableFile(const std::filesystem::path& path, DWORD access,
                                 DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof(inherit);
  inherit.bInheritHandle = TRUE;
  return UniqueFileHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string FileText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs the command `line` of `program` with its standard output and error sent to files in
// `work`, and sets run->status when it ended; false, with run->err saying why, when it could not
// be started. Every handle is closed when it returns.
bool StartAndWait(const std::filesystem::path& program, std::wstring& line,
                  const std::filesystem::path& working_dir, const TempDir& work, ProgramRun* run) {
  const UniqueFileHandle in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const UniqueFileHandle out = InheritableFile(work / "stdout", GENERIC_WRITE, CREATE_ALWAYS);
  const UniqueFileHandle err = InheritableFile(work / "stderr", GENERIC_WRITE, CREATE_ALWAYS);
  if (!in.IsValid() || !out.IsValid() || !err.IsValid()) {
    run->err = "cannot make the standard files of " + program.string();
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, working_dir.empty() ? nullptr : working_dir.c_str(), &startup,
                      &process)) {
    run->err = "cannot start " + program.string() + ": error " + std::to_string(GetLastError());
    return false;
  }
  const ProcessHandle thread(process.hThread);
  const ProcessHandle child(process.hProcess);
  DWORD code = 0;
  if (WaitForSingleObject(child.Get(), INFINITE) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(child.Get(), &code)) {
    run->status = static_cast<int>(code);
  }
  return true;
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

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_dir) {
  const std::string program_text = program.string();
  const std::filesystem::path name =
      !program_text.empty() && program_text[0] == '/' ? DosName(program_text) : program;
  // argv[0] is read up to the next quote, without escapes: a file name has no quote in it.
  std::wstring line = L"\"" + name.wstring() + L"\"";
  for (const std::string& argument : arguments)
    line += L" " + QuoteArgument(Wide(argument));

  ProgramRun run;
  // The output goes to files, which never fill up and stop the child the way a pipe would.
  TempDir work;
  if (!StartAndWait(name, line, working_dir, work, &run))
    return run;
  run.out = FileText(work / "stdout");
  run.err = FileText(work / "stderr");
  return run;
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

std::optional<int> RunFromReachableCopy(int, char**) {
  // No user to drop to, so nothing for one to reach.
  return std::nullopt;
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

void SetEnvironment(const char* name, const char* value) {
  // An empty value removes the variable.
  _putenv_s(name, value != nullptr ? value : "");
}

}  // namespace testsupport
