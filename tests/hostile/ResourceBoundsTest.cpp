// Archives that claim more than they hold, and high-ratio bombs: each is refused or streamed
// through in bounded memory, never trusted for an allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostile/HostileSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The crafted files, made by make_hostile.py, with the entry point that each goes through.
struct Claim {
  const char* file;
  int type;        // 1 xz, 2 zip, 3 gzip
  bool must_fail;  // false: a run may also succeed on the honest part
};

const Claim kClaims[] = {
    {"zip-claims-65535-entries.zip", 2, false},
    {"zip64-claims-2^32-1-entries.zip", 2, false},
    {"zip64-claims-2^64-1-entries.zip", 2, false},
    {"zip-directory-beyond-file.zip", 2, true},
    {"zip64-directory-beyond-file.zip", 2, true},
    {"zip-entry-sizes-beyond-file.zip", 2, true},
    {"zip-deflate-sizes-beyond-file.zip", 2, true},
    {"zip64-entry-sizes-2^64-1.zip", 2, true},
    {"gzip-isize-claims-4GiB.gz", 3, true},
    {"xz-index-claims-2^63-1-bytes.xz", 1, true},
    {"xz-index-claims-2^63-1-records.xz", 1, true},
    {"zip-deflate-entries-inflate-past-their-size.zip", 2, true},
};

// The files are made in SetUp, not once per suite: a failure there fails the case, where a
// failed suite set-up would be reported as skipped.
class ResourceBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // By its generic name: the script runs under the host's python3, also from a Windows build.
    const std::string script =
        (fs::path(__FILE__).parent_path() / "make_hostile.py").generic_string();
    ASSERT_EQ(testsupport::RunCommand("python3 " + testsupport::ShellQuote(script) + " " +
                                      testsupport::ShellQuote(crafted_.path().string())),
              0);
  }
  TempDir crafted_;
};

TEST_F(ResourceBoundsTest, ClaimsAreNeverTrustedForMemory) {
  for (const Claim& claim : kClaims) {
    SCOPED_TRACE(claim.file);
    const fs::path archive = crafted_.path() / claim.file;
    TempDir work;
    const fs::path out_folder = work / "out";
    uint64_t peak = 0;
    // Each entry point that takes the format, in a child so that its peak memory is its own.
    const int status = hostile::RunMeasured(
        [&] {
          int worst = 0;
          if (claim.type != 2) {
            const int memory = hostile::MemoryRun(testsupport::ReadFileBytes(archive), claim.type);
            if (memory != 0 && memory != 1)
              return 100;
            worst = std::max(worst, memory);
          }
          const int file = hostile::FileRun(archive, claim.type, out_folder / "out.bin");
          if (file != 0 && file != 1)
            return 101;
          worst = std::max(worst, file);
          if (claim.type == 2) {
            const int folder = hostile::FolderRun(archive, out_folder);
            if (folder != 0 && folder != 1)
              return 102;
            worst = std::max(worst, folder);
          }
          return worst;
        },
        &peak);
    ASSERT_NE(status, 126) << "the run died";
    ASSERT_LT(status, 100) << "a result other than 0 or 1";
    if (claim.must_fail) {
      EXPECT_EQ(status, 1);
    }
    EXPECT_GT(peak, 0u);  // measured, not left unset
    EXPECT_LT(peak, hostile::StreamingMemoryBound());
    // Nothing lands outside the output folder.
    for (const std::string& path : hostile::ListTree(work.path())) {
      EXPECT_EQ(path.rfind("out", 0), 0u) << path;
    }
  }
}

// 100,000 empty entries: what is decoded ahead of the host is bounded in entries as in bytes.
TEST_F(ResourceBoundsTest, HundredThousandEmptyEntriesInBoundedMemory) {
  TempDir work;
  uint64_t peak = 0;
  const int result = hostile::RunMeasured(
      [&] {
        return hostile::FolderRun(crafted_.path() / "zip-100000-empty-entries.zip", work / "out");
      },
      &peak);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::is_regular_file(work / "out" / "d42" / "e099942"));
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, hostile::StreamingMemoryBound());
  RecordProperty("peak_rss_kib", std::to_string(peak >> 10));
}

// A zip of two bzip2 entries of 1 GiB of zeros each, in 1,788 bytes: the folder run streams both
// to disk.
TEST(BombTest, ZipBombStreamsToDiskInBoundedMemory) {
  TempDir work;
  const fs::path archive = testsupport::FixturesDir() / "hostile" / "bomb-2GiB-bzip2.zip";
  uint64_t peak = 0;
  const int result =
      hostile::RunMeasured([&] { return hostile::FolderRun(archive, work / "out"); }, &peak);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fs::file_size(work / "out" / "zeros-1.bin"), uint64_t{1} << 30);
  EXPECT_EQ(fs::file_size(work / "out" / "zeros-2.bin"), uint64_t{1} << 30);
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, hostile::StreamingMemoryBound());
  RecordProperty("peak_rss_kib", std::to_string(peak >> 10));
}

// One xz block of 1 GiB of zeros in 156 KB, through the file run and the xz run.
TEST(BombTest, XzBombStreamsToDiskInBoundedMemory) {
  TempDir work;
  const fs::path archive = testsupport::FixturesDir() / "hostile" / "bomb-1GiB.xz";
  for (const bool xz_entry : {false, true}) {
    SCOPED_TRACE(xz_entry ? "UncompressXZ" : "UncompressUsing7ZToFile");
    const fs::path output = work / (xz_entry ? "xz.bin" : "file.bin");
    uint64_t peak = 0;
    const int result = hostile::RunMeasured(
        [&] {
          return xz_entry ? hostile::XzRun(archive, output) : hostile::FileRun(archive, 1, output);
        },
        &peak);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::file_size(output), uint64_t{1} << 30);
    EXPECT_GT(peak, 0u);  // measured, not left unset
    EXPECT_LT(peak, hostile::StreamingMemoryBound());
    RecordProperty(xz_entry ? "xz_peak_rss_kib" : "file_peak_rss_kib", std::to_string(peak >> 10));
    fs::remove(output);
  }
}

}  // namespace
