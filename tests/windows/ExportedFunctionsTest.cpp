// The exported functions as a Windows host calls them: through Orv7ZipIntf.dll, with the real
// archive module 7z.dll found by the system's safe library search, on archives that the host's
// xz, gzip and zip tools make.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "streams/BlockHeap.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ShellQuote;

std::wstring Wide(const fs::path& path) {
  return path.wstring();
}

// The folder of this test program, where the build puts the DLLs beside it.
fs::path ProgramFolder() {
  WCHAR name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  EXPECT_GT(length, 0u);
  return fs::path(std::wstring(name, length)).parent_path();
}

class ExportedFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = testsupport::MakeTestData(300000, 7);
    testsupport::WriteFileBytes(dir_ / "data.bin", data_);
    const std::string data = ShellQuote((dir_ / "data.bin").string());
    ASSERT_EQ(testsupport::RunCommand("xz -k -c " + data + " >" +
                                      ShellQuote((dir_ / "data.bin.xz").string())),
              0);
    ASSERT_EQ(testsupport::RunCommand("gzip -k -c " + data + " >" +
                                      ShellQuote((dir_ / "data.bin.gz").string())),
              0);
    // A tree with a nested folder, made from a folder of the same shape.
    fs::create_directories(dir_ / "tree" / "sub" / "deeper");
    testsupport::WriteFileText(dir_ / "tree" / "top.txt", "top");
    testsupport::WriteFileText(dir_ / "tree" / "sub" / "deeper" / "leaf.txt", "leaf");
    ASSERT_EQ(
        testsupport::RunCommand("cd " + ShellQuote((dir_ / "tree").string()) + " && zip -q -r " +
                                ShellQuote((dir_ / "tree.zip").string()) + " ."),
        0);
  }

  std::vector<uint8_t> Archive(const char* name) { return testsupport::ReadFileBytes(dir_ / name); }

  testsupport::TempDir dir_;
  std::vector<uint8_t> data_;
};

TEST_F(ExportedFunctionsTest, BufferRunDecompressesXzAndGzip) {
  for (const auto& [name, type] : {std::pair{"data.bin.xz", Orv7ZiplibIntf::CompressionTypeXz},
                                   std::pair{"data.bin.gz", Orv7ZiplibIntf::CompressionTypeGzip}}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> archive = Archive(name);
    void* out = nullptr;
    unsigned int out_size = 0;
    std::string printed = testsupport::CaptureStdout([&] {
      EXPECT_EQ(Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
                    archive.data(), static_cast<unsigned int>(archive.size()), type, out, out_size),
                0);
    });
    EXPECT_EQ(printed, "");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + out_size),
        data_);
    BlockHeapRelease(out);
  }
}

TEST_F(ExportedFunctionsTest, DecoratedNamesAreTheSameFunctions) {
  HMODULE library = GetModuleHandleW(L"Orv7ZipIntf.dll");
  ASSERT_NE(library, nullptr);
  const std::pair<const char*, const char*> kNames[] = {
      {"?UncompressUsing7ZToBuffer@Orv7ZiplibIntf@@YAHPEAXIW4CompressionType@1@AEAPEAXAEAI@Z",
       "_ZN14Orv7ZiplibIntf25UncompressUsing7ZToBufferEPvjNS_15CompressionTypeERS0_Rj"},
      {"?UncompressUsing7ZToFile@Orv7ZiplibIntf@@YAHPEB_WW4CompressionType@1@PEA_W@Z",
       "_ZN14Orv7ZiplibIntf23UncompressUsing7ZToFileEPKwNS_15CompressionTypeEPw"},
      {"?UncompressUsing7ZToFolder@Orv7ZiplibIntf@@YAHPEB_WW4CompressionType@1@PEA_W@Z",
       "_ZN14Orv7ZiplibIntf25UncompressUsing7ZToFolderEPKwNS_15CompressionTypeEPw"},
      {"?UncompressXZ@@YAHPEB_WPEA_W@Z", "_Z12UncompressXZPKwPw"},
      {"?FreeUncompressedBuffer@Orv7ZiplibIntf@@YAXPEAX@Z",
       "_ZN14Orv7ZiplibIntf22FreeUncompressedBufferEPv"},
  };
  for (const auto& [msvc, gnu] : kNames) {
    SCOPED_TRACE(msvc);
    FARPROC by_msvc = GetProcAddress(library, msvc);
    ASSERT_NE(by_msvc, nullptr);
    EXPECT_EQ(by_msvc, GetProcAddress(library, gnu));
  }
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, kNames[0].second)),
            reinterpret_cast<void*>(&Orv7ZiplibIntf::UncompressUsing7ZToBuffer));
  // The marker is one undecorated name for both kinds of host.
  using Marker = int (*)();
  auto marker = reinterpret_cast<Marker>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf")));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 1);
}

TEST_F(ExportedFunctionsTest, FileRunsWriteTheOutputFile) {
  struct Case {
    const char* archive;
    Orv7ZiplibIntf::CompressionType type;
  };
  for (const Case& c : {Case{"data.bin.xz", Orv7ZiplibIntf::CompressionTypeXz},
                        Case{"data.bin.gz", Orv7ZiplibIntf::CompressionTypeGzip}}) {
    SCOPED_TRACE(c.archive);
    std::wstring output = Wide(dir_ / "out" / (std::string(c.archive) + ".bin"));
    fs::create_directories(dir_ / "out");
    EXPECT_EQ(Orv7ZiplibIntf::UncompressUsing7ZToFile(Wide(dir_ / c.archive).c_str(), c.type,
                                                      output.data()),
              0);
    EXPECT_EQ(testsupport::ReadFileBytes(output), data_);
  }
  std::wstring output = Wide(dir_ / "xz-only.bin");
  EXPECT_EQ(UncompressXZ(Wide(dir_ / "data.bin.xz").c_str(), output.data()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(output), data_);
}

TEST_F(ExportedFunctionsTest, FolderRunExtractsTheTreeUnderNewFolders) {
  // Forward slashes and a missing chain of parents, as a host may pass them.
  std::wstring folder = Wide(dir_.path()) + L"/made/for/tree";
  EXPECT_EQ(Orv7ZiplibIntf::UncompressUsing7ZToFolder(
                Wide(dir_ / "tree.zip").c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data()),
            0);
  const fs::path out = dir_ / "made" / "for" / "tree";
  EXPECT_EQ(testsupport::ReadFileBytes(out / "top.txt"), std::vector<uint8_t>({'t', 'o', 'p'}));
  EXPECT_EQ(testsupport::ReadFileBytes(out / "sub" / "deeper" / "leaf.txt"),
            std::vector<uint8_t>({'l', 'e', 'a', 'f'}));
}

// Runs the host program at `host` with `folder` as its working directory and `path` as its
// PATH; returns its exit status, or -1 when it could not be started.
int RunHost(const fs::path& host, const std::wstring& arguments, const fs::path& folder,
            const fs::path& path) {
  std::wstring line = L"\"" + Wide(host) + L"\" " + arguments;
  // The child's environment: this one with PATH replaced.
  std::wstring environment;
  LPWCH block = GetEnvironmentStringsW();
  for (LPWCH entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"PATH=", 5) != 0)
      environment += std::wstring(entry) + L'\0';
  }
  FreeEnvironmentStringsW(block);
  environment += L"PATH=" + Wide(path) + L'\0';
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), Wide(folder).c_str(), &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

TEST_F(ExportedFunctionsTest, PlantedArchiveLibraryIsNotLoaded) {
  // A host in a folder of its own, the library and its 7z.dll installed together elsewhere, and
  // a 7z.dll without CreateObject planted in the working directory and in a folder on PATH.
  const fs::path bin = ProgramFolder();
  for (const char* folder : {"app", "lib", "cwd", "path"})
    fs::create_directory(dir_ / folder);
  fs::copy_file(bin / "orv_windows_host.exe", dir_ / "app" / "orv_windows_host.exe");
  for (const char* name : {"Orv7ZipIntf.dll", "QuorBase.dll", "7z.dll"}) {
    fs::copy_file(bin / name, dir_ / "lib" / name);
  }
  for (const char* folder : {"cwd", "path"}) {
    fs::copy_file(bin / "QuorBase.dll", dir_ / folder / "7z.dll");
  }
  const std::wstring arguments = L"\"" + Wide(dir_ / "lib" / "Orv7ZipIntf.dll") + L"\" \"" +
                                 Wide(dir_ / "data.bin.xz") + L"\" \"" + Wide(dir_ / "out.bin") +
                                 L"\"";
  EXPECT_EQ(RunHost(dir_ / "app" / "orv_windows_host.exe", arguments, dir_ / "cwd", dir_ / "path"),
            0);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "out.bin"), data_);

  // The same module in the application's folder, which the system does search, is loaded and
  // fails the run: the planted copies above were there to be found, had they been searched.
  fs::remove(dir_ / "out.bin");
  fs::copy_file(bin / "QuorBase.dll", dir_ / "app" / "7z.dll");
  EXPECT_EQ(RunHost(dir_ / "app" / "orv_windows_host.exe", arguments, dir_ / "cwd", dir_ / "path"),
            1);
  EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
}

}  // namespace
