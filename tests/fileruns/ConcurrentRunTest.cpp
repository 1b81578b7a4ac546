// File and folder runs started from several threads at once, with memory runs among them: every
// output lands where its own call named it, and the host's working directory is the same
// afterwards.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

using Orv7ZiplibIntf::CompressionTypeGzip;
using Orv7ZiplibIntf::CompressionTypeXz;
using Orv7ZiplibIntf::CompressionTypeZip;

constexpr int kThreads = 4;
constexpr int kRounds = 15;

// One thread's archives: an xz and a gzip file of the same data, a zip of two entries
// and the xz file's bytes for memory runs. Each thread has data of its own, so an output
// written from another thread's archive tells.
struct ThreadInput {
  std::vector<uint8_t> data;
  std::vector<uint8_t> xz_bytes;
  std::map<std::string, std::string> zip_tree;
};

class ConcurrentRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    for (int t = 0; t < kThreads; ++t) {
      const std::string name = "in" + std::to_string(t);
      ThreadInput input;
      input.data = testsupport::MakeTestData(100000 + 100 * t, 40 + t);
      testsupport::WriteFileBytes(temp_ / name, input.data);
      RunShell("cd " + testsupport::ShellQuote(temp_.path().string()) + " && xz -k " + name +
               " && gzip -k " + name);
      input.xz_bytes = testsupport::ReadFileBytes(temp_ / (name + ".xz"));
      // The tree that the zip must give, made by hand and read back the same way.
      const fs::path expected = temp_ / (name + ".expected");
      fs::create_directories(expected / "a");
      fs::create_directories(expected / "b");
      testsupport::WriteFileText(expected / "a" / "one.txt", "thread " + std::to_string(t));
      std::vector<uint8_t> two(50000);
      for (size_t i = 0; i < two.size(); ++i)
        two[i] = static_cast<uint8_t>((i * 7 + t) % 251);
      testsupport::WriteFileBytes(expected / "b" / "two.bin", two);
      input.zip_tree = ReadTree(expected);
      MakeZip(temp_ / (name + ".zip"),
              {{.name = "a/one.txt", .data = "thread " + std::to_string(t)},
               {.name = "b/two.bin", .file = expected / "b" / "two.bin"}});
      inputs_.push_back(std::move(input));
    }
    // Relative paths below are taken against this folder, which every run must give back.
    EnterDirectory(temp_.path());
  }

  std::vector<ThreadInput> inputs_;
};

// Runs one thread's rounds; returns a description of each wrong result or output.
// The file's bytes, or nothing when it is missing (a fault that the caller reports).
std::vector<uint8_t> ReadIfThere(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) ? testsupport::ReadFileBytes(path)
                                          : std::vector<uint8_t>{};
}

// The host's own checks use absolute paths: while a run is in progress, the working directory
// is the run's.
std::vector<std::string> RunRounds(const fs::path& root, int t, const ThreadInput& input) {
  std::vector<std::string> faults;
  const std::string in = "in" + std::to_string(t);
  const auto check = [&](bool ok, const std::string& what) {
    if (!ok)
      faults.push_back(what);
  };
  for (int r = 0; r < kRounds; ++r) {
    const std::string tag = std::to_string(t) + "-" + std::to_string(r);
    // Relative output paths in folders of their own: each run switches the working directory.
    std::basic_string<WCHAR> xz_out = testsupport::Utf16("xz" + tag + "/out.bin");
    check(UncompressXZ(testsupport::Utf16(in + ".xz").c_str(), xz_out.data()) == 0,
          "xz result " + tag);
    check(ReadIfThere(root / ("xz" + tag) / "out.bin") == input.data, "xz output " + tag);

    std::basic_string<WCHAR> gz_out = testsupport::Utf16("gz" + tag + "/out.bin");
    check(Orv7ZiplibIntf::UncompressUsing7ZToFile(testsupport::Utf16(in + ".gz").c_str(),
                                                  CompressionTypeGzip, gz_out.data()) == 0,
          "gzip result " + tag);
    check(ReadIfThere(root / ("gz" + tag) / "out.bin") == input.data, "gzip output " + tag);

    // Memory runs share nothing with the file runs.
    void* block = nullptr;
    unsigned int size = 0;
    std::vector<uint8_t> xz_bytes = input.xz_bytes;
    const int memory_result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        xz_bytes.data(), static_cast<unsigned int>(xz_bytes.size()), CompressionTypeXz, block,
        size);
    const auto* bytes = static_cast<const uint8_t*>(block);
    check(memory_result == 0 && std::vector<uint8_t>(bytes, bytes + size) == input.data,
          "memory " + tag);
    free(block);

    // A relative folder that does not exist yet: the folder function makes it first.
    std::basic_string<WCHAR> folder = testsupport::Utf16("zip" + tag);
    check(Orv7ZiplibIntf::UncompressUsing7ZToFolder(testsupport::Utf16(in + ".zip").c_str(),
                                                    CompressionTypeZip, folder.data()) == 0,
          "zip result " + tag);
    check(
        fs::is_directory(root / ("zip" + tag)) && ReadTree(root / ("zip" + tag)) == input.zip_tree,
        "zip tree " + tag);
  }
  return faults;
}

TEST_F(ConcurrentRunTest, EveryRunWritesItsOwnOutputsAndTheWorkingDirectoryStays) {
  std::vector<std::vector<std::string>> faults(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { faults[t] = RunRounds(temp_.path(), t, inputs_[t]); });
  for (std::thread& thread : threads)
    thread.join();

  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(faults[t].empty()) << "thread " << t << ": " << faults[t].size()
                                   << " faults, the first: " << faults[t].front();
  // Nothing landed anywhere else: the temporary folder holds the inputs and the runs' folders,
  // and each folder only what its own run wrote.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(temp_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, static_cast<size_t>(kThreads * (5 + 3 * kRounds)));
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      const std::string tag = std::to_string(t) + "-" + std::to_string(r);
      EXPECT_EQ(ReadTree(temp_ / ("xz" + tag)).size(), 1u) << tag;
      EXPECT_EQ(ReadTree(temp_ / ("gz" + tag)).size(), 1u) << tag;
      EXPECT_EQ(ReadTree(temp_ / ("zip" + tag)), inputs_[t].zip_tree) << tag;
    }
  }
}

}  // namespace
}  // namespace fileruns
