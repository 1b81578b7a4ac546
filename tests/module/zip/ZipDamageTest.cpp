// Damaged and hostile archives and unsupported methods: the handler reports them as results and
// never reads outside its input (truncations, random damage and failing callbacks are in the
// handler contract, HandlerContractTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "module/zip/ZipTestSupport.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using ziptest::ExtractItems;
using ziptest::OpenArchive;

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
void Put16(std::vector<uint8_t>* bytes, size_t at, uint16_t value) {
  std::memcpy(bytes->data() + at, &value, 2);
}
void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  std::memcpy(bytes->data() + at, &value, 4);
}
void Put64(std::vector<uint8_t>* bytes, size_t at, uint64_t value) {
  std::memcpy(bytes->data() + at, &value, 8);
}
size_t FindLast(const std::vector<uint8_t>& bytes, const char* signature) {
  for (size_t i = bytes.size() - 4; i-- > 0;) {
    if (std::memcmp(bytes.data() + i, signature, 4) == 0)
      return i;
  }
  return SIZE_MAX;
}
// Offset of the first entry's data (its local header is at 0).
size_t FirstDataOffset(const std::vector<uint8_t>& bytes) {
  return 30 + (bytes[26] | (bytes[27] << 8)) + (bytes[28] | (bytes[29] << 8));
}

class ZipDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "in");
    text_ = testsupport::MakeTestData(150000, 5);
    testsupport::WriteFileBytes(dir_ / "in" / "a.txt", text_);
    // Entries: stored/a.txt, deflated/a.txt, bzip2/a.txt, lzma/a.txt.
    methods_ = ziptest::PythonArchive("methods", dir_ / "methods.zip", dir_ / "in");
    zip64_ = ziptest::PythonArchive("zip64", dir_ / "zip64.zip", dir_ / "in");
  }

  testsupport::TempDir dir_;
  moduletest::LoadedModule module_;
  std::vector<uint8_t> text_;
  std::vector<uint8_t> methods_;
  std::vector<uint8_t> zip64_;
};

TEST_F(ZipDamageTest, InputsThatAreNotZipArchivesDoNotOpen) {
  std::vector<std::vector<uint8_t>> inputs = {{},
                                              std::vector<uint8_t>(21, 0),
                                              testsupport::MakeTestData(100000, 6, false),
                                              {'P', 'K', 5, 6}};
  std::vector<uint8_t> eocd_only(22, 0);
  eocd_only[0] = 'P', eocd_only[1] = 'K', eocd_only[2] = 5, eocd_only[3] = 6;
  for (const auto& input : inputs) {
    EXPECT_NE(OpenArchive(module_, input).open_result, S_OK) << input.size();
  }
  // An empty archive is a well-formed one.
  auto opened = OpenArchive(module_, eocd_only);
  EXPECT_EQ(opened.open_result, S_OK);
  EXPECT_EQ(opened.ItemCount(), 0u);
}

// Counts and sizes that the directory cannot hold are refused at Open, without allocating by
// the claim.
TEST_F(ZipDamageTest, DirectoryClaimsBeyondTheFileAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  size_t eocd = FindLast(methods_, "PK\x05\x06");
  size_t central = FindLast(methods_, "PK\x01\x02");  // the last entry's central header
  size_t eocd64 = FindLast(zip64_, "PK\x06\x06");
  auto patched = [&](const std::vector<uint8_t>& base, auto change) {
    std::vector<uint8_t> bytes = base;
    change(&bytes);
    return bytes;
  };
  cases.push_back({"65535 entries", patched(methods_, [&](auto* b) {
                     Put16(b, eocd + 8, 0xFFFE), Put16(b, eocd + 10, 0xFFFE);
                   })});
  cases.push_back({"2^64-1 entries", patched(zip64_, [&](auto* b) {
                     Put64(b, eocd64 + 24, UINT64_MAX), Put64(b, eocd64 + 32, UINT64_MAX);
                   })});
  cases.push_back({"2^32-1 entries", patched(zip64_, [&](auto* b) {
                     Put64(b, eocd64 + 24, UINT32_MAX), Put64(b, eocd64 + 32, UINT32_MAX);
                   })});
  // A wrong size is forgiven only when the stated offset holds the directory.
  cases.push_back({"directory larger than the file, offset off", patched(methods_, [&](auto* b) {
                     Put32(b, eocd + 12, 0xFFFFFFF0u);
                     Put32(b, eocd + 16, Le32(*b, eocd + 16) + 1);
                   })});
  cases.push_back({"zip64 directory of 2^64-1 bytes, offset off", patched(zip64_, [&](auto* b) {
                     Put64(b, eocd64 + 40, UINT64_MAX);
                     Put64(b, eocd64 + 48, Le32(*b, eocd64 + 48) + 1);
                   })});
  cases.push_back({"directory offset past its place", patched(methods_, [&](auto* b) {
                     Put32(b, eocd + 16, Le32(*b, eocd + 16) + 1);
                   })});
  cases.push_back({"entry larger than the file",
                   patched(methods_, [&](auto* b) { Put32(b, central + 20, 0xFFFFFFF0u); })});
  cases.push_back({"entry offset past the directory",
                   patched(methods_, [&](auto* b) { Put32(b, central + 42, 0x7FFFFFFFu); })});
  // Only an uncompressed size can stand for itself without a ZIP64 field.
  cases.push_back({"zip64 compressed-size marker without its field",
                   patched(methods_, [&](auto* b) { Put32(b, central + 20, 0xFFFFFFFFu); })});
  cases.push_back({"zip64 offset marker without its field",
                   patched(methods_, [&](auto* b) { Put32(b, central + 42, 0xFFFFFFFFu); })});
  cases.push_back({"second disk", patched(methods_, [&](auto* b) { Put16(b, eocd + 4, 1); })});
  for (const Case& c : cases) {
    auto opened = OpenArchive(module_, c.bytes);
    EXPECT_EQ(opened.open_result, S_FALSE) << c.name;
    EXPECT_LE(opened.stream->FurthestRequestedEnd(), c.bytes.size()) << c.name;
  }
}

// Layouts that unzip, Go and python read: a directory whose stated size is wrong while its
// offset is right, and an uncompressed size of 0xFFFFFFFF without a ZIP64 field.
TEST_F(ZipDamageTest, LayoutsThatOtherReadersAcceptOpen) {
  size_t eocd = FindLast(methods_, "PK\x05\x06");
  size_t central = FindLast(methods_, "PK\x01\x02");  // the last entry's (lzma/a.txt)
  size_t eocd64 = FindLast(zip64_, "PK\x06\x06");
  const uint32_t size = Le32(methods_, eocd + 12);
  struct Case {
    const char* name;
    const std::vector<uint8_t>& base;
    std::function<void(std::vector<uint8_t>*)> change;
  };
  const Case cases[] = {
      {"directory size past the file", methods_,
       [&](auto* b) { Put32(b, eocd + 12, 0xFFFFFFF0u); }},
      {"directory size 10 short", methods_, [&](auto* b) { Put32(b, eocd + 12, size - 10); }},
      {"directory size 10 over", methods_, [&](auto* b) { Put32(b, eocd + 12, size + 10); }},
      {"zip64 directory size of 2^64-1", zip64_,
       [&](auto* b) { Put64(b, eocd64 + 40, UINT64_MAX); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.base;
    c.change(&bytes);
    auto opened = OpenArchive(module_, bytes);
    ASSERT_EQ(opened.open_result, S_OK);
    ASSERT_EQ(opened.ItemCount(), 4u);
    auto extraction = ExtractItems(opened.handler.Get());
    EXPECT_EQ(extraction.result, S_OK);
    EXPECT_EQ(extraction.callback->OperationResults(), std::vector<int32_t>(4, kOpResultOk));
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(extraction.callback->ItemBytes(i), text_) << i;
  }

  // The size stands for itself: the entry is listed with it, and the others extract.
  std::vector<uint8_t> bytes = methods_;
  Put32(&bytes, central + 24, 0xFFFFFFFFu);
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  ASSERT_EQ(opened.ItemCount(), 4u);
  EXPECT_EQ(testsupport::ReadProperty(opened.handler.Get(), 3, kpidSize).number, 0xFFFFFFFFu);
  EXPECT_EQ(testsupport::ReadProperty(opened.handler.Get(), 3, kpidPath).text, u"lzma/a.txt");
  auto extraction = ExtractItems(opened.handler.Get(), 0, nullptr, {0, 1, 2});
  EXPECT_EQ(extraction.result, S_OK);
  EXPECT_EQ(extraction.callback->OperationResults(), std::vector<int32_t>(3, kOpResultOk));
}

TEST_F(ZipDamageTest, DamagedEntriesGiveTheirOperationResults) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> results;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> crc = methods_;
  crc[FirstDataOffset(crc) + 1000] ^= 0x55;  // stored data: only the CRC can tell
  cases.push_back({"stored data changed", crc, {3, 0, 0, 0}});
  std::vector<uint8_t> header = methods_;
  header[0] = 'X';
  cases.push_back({"local header signature", header, {8, 0, 0, 0}});
  std::vector<uint8_t> method = methods_;
  method[8] = 8;  // the local header names another method than the directory
  cases.push_back({"local method differs", method, {8, 0, 0, 0}});
  testsupport::WriteFileBytes(dir_ / "cut.zip", methods_);
  cases.push_back({"last entry cut short",
                   ziptest::PythonArchive("truncated_entry", dir_ / "cut.zip"),
                   {0, 0, 0, 5}});
  cases.push_back({"unsupported method",
                   ziptest::PythonArchive("unsupported", dir_ / "unsupported.zip", dir_ / "in"),
                   {1, 1, 1, 1}});
  // Three entries naming one blob, then one whose stored data holds the next entry whole.
  cases.push_back({"entries overlapping",
                   ziptest::PythonArchive("overlapping", dir_ / "overlapping.zip"),
                   {0, 8, 8, 8, 0}});
  for (const Case& c : cases) {
    auto opened = OpenArchive(module_, c.bytes);
    ASSERT_EQ(opened.open_result, S_OK) << c.name;
    for (Int32 test_mode : {0, 1}) {
      auto extraction = ExtractItems(opened.handler.Get(), test_mode);
      EXPECT_EQ(extraction.result, S_OK) << c.name;
      EXPECT_EQ(extraction.callback->OperationResults(), c.results) << c.name;
    }
  }
}

// Dictionaries are never allocated by their claim: LZMA's is bounded by the entry's size, and
// what is still beyond the decoders' memory bound is unsupported.
TEST_F(ZipDamageTest, ClaimedDictionariesAreBoundedBeforeAllocation) {
  auto bytes = ziptest::PythonArchive("big_dictionaries", dir_ / "dict.zip", dir_ / "in");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  auto extraction = ExtractItems(opened.handler.Get());
  ASSERT_EQ(extraction.result, S_OK);
  EXPECT_EQ(extraction.callback->OperationResults(), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(extraction.callback->ItemBytes(0), text_);
}

// Compressed data damaged in each method's stream is a data or CRC error, never a success.
TEST_F(ZipDamageTest, DamagedCompressedDataIsNeverASuccess) {
  auto opened = OpenArchive(module_, methods_);
  ASSERT_EQ(opened.open_result, S_OK);
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> bytes = methods_;
    // Somewhere in the middle of the compressed entries (after the stored one).
    size_t start = FirstDataOffset(bytes) + text_.size() + 200;
    size_t end = FindLast(bytes, "PK\x01\x02") - 2000;
    size_t at = start + rng() % (end - start);
    bytes[at] ^= static_cast<uint8_t>(1 + rng() % 255);
    auto damaged = OpenArchive(module_, bytes);
    ASSERT_EQ(damaged.open_result, S_OK);
    auto extraction = ExtractItems(damaged.handler.Get());
    ASSERT_EQ(extraction.result, S_OK);
    std::vector<int32_t> results = extraction.callback->OperationResults();
    ASSERT_EQ(results.size(), 4u);
    int failures = 0;
    for (int32_t result : results) {
      EXPECT_TRUE(result == 0 || result == 2 || result == 3 || result == 5) << result;
      failures += result != 0;
    }
    // A change inside a local header of a later entry is a result of 8 instead; inside entry
    // data it must be noticed.
    EXPECT_LE(failures, 1) << at;
  }
}

}  // namespace
