// The in-memory run through the shared library and the real archive module, on archives made
// here by xz and gzip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryRunTestUtil.h"

namespace {

using entrytest::RunBuffer;
using entrytest::RunOutcome;
using testsupport::MakeTestData;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// These numbers are cast to the library's CompressionType by the callers, so they must keep
// matching its values.
constexpr int kXz = 1;
constexpr int kGzip = 3;

struct Format {
  int type;
  const char* name;
  const char* compress;  // a shell command from standard input to standard output
};
// The order matters: InputThatIsNotOfTheFormatIsNotOpened and OtherTypesDoNothing pick xz as
// element 0 and gzip as element 1.
const Format kFormats[] = {{kXz, "xz", "xz -c -6"}, {kGzip, "gzip", "gzip -c -6"}};

// Compresses `data` with the format's tool.
std::vector<uint8_t> Compress(const Format& format, const std::vector<uint8_t>& data,
                              const std::string& extra_options = "") {
  TempDir dir;
  WriteFileBytes(dir / "in", data);
  const std::string command = std::string(format.compress) + " " + extra_options + " < " +
                              ShellQuote((dir / "in").string()) + " > " +
                              ShellQuote((dir / "out").string());
  // A non-fatal check, because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(RunCommand(command), 0) << command;
  return ReadFileBytes(dir / "out");
}

// The first argument is taken by value, so the append works on a copy and the caller's vector
// keeps its bytes.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void ExpectDecodes(const std::vector<uint8_t>& archive, int type,
                   const std::vector<uint8_t>& expected, const std::string& what) {
  const RunOutcome outcome = RunBuffer(archive, type);
  EXPECT_EQ(outcome.result, 0) << what;
  EXPECT_EQ(outcome.printed, "") << what;
  // A fatal check here leaves only this helper; the caller's loop goes on with its next case.
  ASSERT_FALSE(outcome.out_untouched) << what;
  // Success with no content must give a null block, and success with content must not.
  EXPECT_EQ(outcome.out_null, expected.empty()) << what;
  ASSERT_EQ(outcome.data.size(), expected.size()) << what;
  // Comparing to a bool keeps the bytes of a large mismatch out of the failure message.
  EXPECT_TRUE(outcome.data == expected) << what;
}

TEST(MemoryRunTest, DecodesExactBytes) {
  for (const Format& format : kFormats) {
    for (size_t size : {size_t{1}, size_t{1000}, size_t{3} << 20}) {
      const std::vector<uint8_t> data = MakeTestData(size, static_cast<uint32_t>(size));
      ExpectDecodes(Compress(format, data), format.type, data,
                    std::string(format.name) + " " + std::to_string(size));
    }
    // Incompressible data, so that the archive is larger than its content.
    const std::vector<uint8_t> noise = MakeTestData(1 << 20, 99, /*compressible=*/false);
    ExpectDecodes(Compress(format, noise), format.type, noise, std::string(format.name) + " noise");
  }
}

TEST(MemoryRunTest, AnEmptyItemGivesNullAndZero) {
  for (const Format& format : kFormats) {
    // The archive itself is not empty: it has a header and a trailer around no content. That is
    // why the run succeeds here, while an input of zero bytes is refused as not an archive.
    ExpectDecodes(Compress(format, {}), format.type, {}, format.name);
  }
}

TEST(MemoryRunTest, ConcatenatedStreamsAndMembersAreOneItem) {
  const std::vector<uint8_t> a = MakeTestData(5000, 1);
  const std::vector<uint8_t> b = MakeTestData(7000, 2);
  for (const Format& format : kFormats) {
    // The expected block is 12000 bytes, 5000 from the first part and 7000 from the second. If the
    // second part were served as an item of its own, the single block handed back could not hold
    // both.
    ExpectDecodes(Concat(Compress(format, a), Compress(format, b)), format.type, Concat(a, b),
                  format.name);
  }
}

TEST(MemoryRunTest, InputThatIsNotOfTheFormatIsNotOpened) {
  const std::vector<uint8_t> data = MakeTestData(4000, 5);
  const std::vector<uint8_t> xz = Compress(kFormats[0], data);
  const std::vector<uint8_t> gzip = Compress(kFormats[1], data);
  struct Case {
    std::vector<uint8_t> input;
    int type;
    const char* what;
  };
  const Case cases[] = {
      {gzip, kXz, "gzip as xz"},
      {xz, kGzip, "xz as gzip"},
      {data, kXz, "plain data as xz"},
      {data, kGzip, "plain data as gzip"},
      {MakeTestData(100, 8, false), kXz, "noise as xz"},
      {MakeTestData(100, 8, false), kGzip, "noise as gzip"},
      {{}, kXz, "empty as xz"},
      {{}, kGzip, "empty as gzip"},
  };
  for (const Case& c : cases) {
    const RunOutcome outcome = RunBuffer(c.input, c.type);
    EXPECT_EQ(outcome.result, 1) << c.what;
    EXPECT_EQ(outcome.printed, "Error: Can not open file as archive") << c.what;
    EXPECT_TRUE(outcome.out_untouched) << c.what;
  }
  // A size of 0 with real bytes, and a null pointer with a size, read nothing.
  for (const Format& format : kFormats) {
    // The archive matches the type, so the refusal can only come from the size of 0.
    const std::vector<uint8_t>& archive = format.type == kXz ? xz : gzip;
    for (const RunOutcome& outcome :
         {RunBuffer(archive.data(), 0, format.type), RunBuffer(nullptr, 1000, format.type)}) {
      EXPECT_EQ(outcome.result, 1) << format.name;
      EXPECT_EQ(outcome.printed, "Error: Can not open file as archive") << format.name;
      EXPECT_TRUE(outcome.out_untouched) << format.name;
    }
  }
}

// A damaged or truncated archive is opened, and its item is reported as failed: the run fails
// although Extract itself succeeds, and the host still gets the block.
void ExpectItemFailure(const std::vector<uint8_t>& archive, int type, const std::string& what,
                       const std::string& expected_message) {
  const RunOutcome outcome = RunBuffer(archive, type);
  EXPECT_EQ(outcome.result, 1) << what;
  EXPECT_FALSE(outcome.out_untouched) << what;
  // An empty expected_message means that the exact reason may vary: only the start of the printed
  // text is checked, since rfind with position 0 can match nowhere else.
  if (expected_message.empty()) {
    EXPECT_EQ(outcome.printed.rfind("  :  Error : ", 0), 0u) << what << ": " << outcome.printed;
    // This text would show that Extract itself had failed, rather than the item alone.
    EXPECT_EQ(outcome.printed.find("Extract Error"), std::string::npos) << what;
  } else {
    EXPECT_EQ(outcome.printed, expected_message) << what;
  }
}

TEST(MemoryRunTest, DamagedAndTruncatedArchivesFail) {
  const std::vector<uint8_t> data = MakeTestData(200000, 12);
  for (const Format& format : kFormats) {
    const std::vector<uint8_t> archive = Compress(format, data);
    // Even the shortest cut, 20 bytes, keeps the whole leading header, 12 bytes for xz and 10 for
    // gzip, so the archive still opens and the failure falls on the item.
    for (size_t keep : {archive.size() / 2, archive.size() - 1, size_t{20}}) {
      ExpectItemFailure(std::vector<uint8_t>(archive.begin(), archive.begin() + keep), format.type,
                        std::string(format.name) + " truncated to " + std::to_string(keep),
                        "  :  Error : Unexpected end of data");
    }
    // The middle byte lies in the compressed data. The fifth byte from the end lies in the
    // trailer: in gzip it is the last byte of the CRC, in xz the last byte of the footer's
    // backward size.
    for (size_t at : {archive.size() / 2, archive.size() - 5}) {
      std::vector<uint8_t> damaged = archive;
      // XOR with a non-zero value changes the byte whatever it was, so the damage is never a
      // no-op.
      damaged[at] ^= 0x55;
      ExpectItemFailure(damaged, format.type,
                        std::string(format.name) + " damaged at " + std::to_string(at), "");
    }
  }
}

TEST(MemoryRunTest, DataAfterTheEndFailsTheRun) {
  const std::vector<uint8_t> data = MakeTestData(3000, 4);
  // The byte 0xA7 is neither zero padding nor the first byte of an xz stream (0xFD) or a gzip
  // member (0x1F), so the tail cannot pass for a continuation as in the concatenation test.
  const std::vector<uint8_t> junk(64, 0xA7);
  for (const Format& format : kFormats) {
    const RunOutcome outcome = RunBuffer(Concat(Compress(format, data), junk), format.type);
    EXPECT_EQ(outcome.result, 1) << format.name;
    EXPECT_EQ(outcome.printed, "  :  Error : There are some data after the end of the payload data")
        << format.name;
    // The run fails, yet the payload before the junk is handed over in full.
    EXPECT_TRUE(outcome.data == data) << format.name;
  }
}

TEST(MemoryRunTest, OtherTypesDoNothing) {
  const std::vector<uint8_t> xz = Compress(kFormats[0], MakeTestData(100, 1));
  // The input is a valid xz archive, so the type alone decides. The result is 0 although nothing
  // was decoded; only the untouched out and size tell this from a real success.
  for (int type : {0, 2, 4, -1}) {
    const RunOutcome outcome = RunBuffer(xz, type);
    EXPECT_EQ(outcome.result, 0) << type;
    EXPECT_EQ(outcome.printed, "") << type;
    EXPECT_TRUE(outcome.out_untouched) << type;
  }
}

// The library's own release of the block, for hosts on another C runtime. Under the sanitizers
// a block freed on the wrong heap, or not at all, fails the test.
TEST(MemoryRunTest, FreeUncompressedBufferReleasesTheBlock) {
  for (const Format& format : kFormats) {
    const std::vector<uint8_t> data = MakeTestData(1 << 20, 5);
    std::vector<uint8_t> archive = Compress(format, data);
    void* out = nullptr;
    unsigned int out_size = 0;
    // Called directly and not through RunBuffer, which would release the block itself with
    // BlockHeapRelease.
    ASSERT_EQ(Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
                  archive.data(), static_cast<unsigned int>(archive.size()),
                  static_cast<Orv7ZiplibIntf::CompressionType>(format.type), out, out_size),
              0)
        << format.name;
    // Fatal, because the next check builds a vector from this pointer.
    ASSERT_NE(out, nullptr) << format.name;
    EXPECT_TRUE(std::vector<uint8_t>(static_cast<uint8_t*>(out),
                                     static_cast<uint8_t*>(out) + out_size) == data)
        << format.name;
    Orv7ZiplibIntf::FreeUncompressedBuffer(out);
  }
  // Null must be accepted, since a successful run on an empty item hands the host a null block.
  Orv7ZiplibIntf::FreeUncompressedBuffer(nullptr);
}

TEST(MemoryRunTest, TheMarkerAnswersOne) {
  EXPECT_EQ(OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(), 1);
}

}  // namespace
