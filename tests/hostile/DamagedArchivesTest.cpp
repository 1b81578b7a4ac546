// Real archives damaged at random places, many times over, through the memory, file and folder
// entry points: whatever the damage, no crash, no hang, no leak (the sanitizer build checks),
// no descriptor left open, nothing written outside the output location, and a result of 0 or 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hostile/HostileSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// How many damaged copies of each archive are tried.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 120;
#else
constexpr int kRounds = 400;
#endif

// One damaged copy: a few bytes flipped, cut short, or extended with noise.
std::vector<uint8_t> Damage(const std::vector<uint8_t>& original, std::mt19937* rng) {
  std::vector<uint8_t> copy = original;
  switch ((*rng)() % 4) {
    case 0:
    case 1: {
      const int flips = 1 + static_cast<int>((*rng)() % 4);
      for (int i = 0; i < flips; ++i)
        copy[(*rng)() % copy.size()] ^= uint8_t(1 + (*rng)() % 255);
      break;
    }
    case 2:
      copy.resize((*rng)() % copy.size());
      break;
    default: {
      const size_t extra = 1 + (*rng)() % 64;
      for (size_t i = 0; i < extra; ++i)
        copy.push_back(static_cast<uint8_t>((*rng)()));
      break;
    }
  }
  return copy;
}

struct Archive {
  std::string name;
  int type;  // 1 xz, 2 zip, 3 gzip
};

// The archives are made in SetUp, not once per suite: a failure there fails the case, where a
// failed suite set-up would be reported as skipped.
class DamagedArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = made_.path() / "src";
    fs::create_directories(src / "docs" / "deep");
    testsupport::WriteFileBytes(src / "data.bin", testsupport::MakeTestData(20000, 1));
    testsupport::WriteFileText(src / "docs" / "readme.txt", std::string(3000, 'r'));
    testsupport::WriteFileText(src / "docs" / "deep" / "note.txt", "note\n");
    const std::string q = testsupport::ShellQuote(made_.path().string());
    const std::string commands =
        "cd " + q +
        " && xz -k -c src/data.bin > a.xz && xz -c --check=sha256 src/data.bin > b.xz"
        " && gzip -c src/data.bin > a.gz && (cd src && zip -q -r ../a.zip . && zip -q -0 -r "
        "../stored.zip ."
        " && zip -q -P pw ../crypt.zip docs/readme.txt)";
    ASSERT_EQ(testsupport::RunCommand(commands), 0);
  }
  TempDir made_;
};

TEST_F(DamagedArchivesTest, DamageNeverEscapesOrCrashes) {
  const Archive archives[] = {{"a.xz", 1},  {"b.xz", 1},       {"a.gz", 3},
                              {"a.zip", 2}, {"stored.zip", 2}, {"crypt.zip", 2}};
  std::mt19937 rng(20261222);
  const fs::path cwd_before = fs::current_path();
  const int descriptors_before = testsupport::OpenHandleCount();
  for (const Archive& archive : archives) {
    const std::vector<uint8_t> original = testsupport::ReadFileBytes(made_.path() / archive.name);
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(archive.name + " round " + std::to_string(round));
      TempDir work;
      const std::vector<uint8_t> damaged = Damage(original, &rng);
      const fs::path path = work / "damaged.bin";
      testsupport::WriteFileBytes(path, damaged);
      const fs::path out = work / "out";
      std::vector<int> results;
      if (archive.type == 2) {
        results.push_back(hostile::FolderRun(path, out));
      } else {
        results.push_back(hostile::MemoryRun(damaged, archive.type));
        fs::create_directory(out);
        results.push_back(hostile::FileRun(path, archive.type, out / "file.bin"));
        if (archive.type == 1)
          results.push_back(hostile::XzRun(path, out / "xz.bin"));
      }
      for (int result : results)
        ASSERT_TRUE(result == 0 || result == 1) << result;
      for (const std::string& entry : hostile::ListTree(work.path())) {
        ASSERT_TRUE(entry == "damaged.bin" || entry.rfind("out", 0) == 0) << entry;
      }
      // Everything the runs touched can be removed: on Windows a handle left open refuses it.
      std::error_code removal;
      fs::remove_all(out, removal);
      ASSERT_FALSE(removal) << removal.message();
      ASSERT_TRUE(fs::remove(path, removal)) << removal.message();
    }
  }
  EXPECT_EQ(fs::current_path(), cwd_before);
  EXPECT_EQ(testsupport::OpenHandleCount(), descriptors_before);
}

}  // namespace
