// Tests of the xz handler in 7z.dll: files made by xz, damage, the memory limit and the size from
// the index (the handler contract: HandlerContractTest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ScanLimit.h"
#include "module/support/ArchiveRun.h"
#include "module/support/ModuleLoader.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

using moduletest::Concat;
using moduletest::OpenAndExtract;
using moduletest::Produce;
using moduletest::RunOptions;
using moduletest::RunResult;

// Checks the xz handler against archives made on the spot by the xz tool, some of them then cut,
// patched or joined. The fixture loads the module for each test, and Run sends an archive through
// a full open and extract. ItemProperty instead opens a fresh handler without extracting, so the
// properties it reads come from Open alone. Expected verdicts are the item's operation result,
// separate from what Open and Extract return.
class XzHandlerTest : public ::testing::Test {
 protected:
  moduletest::LoadedModule module_;
  RunResult Run(const std::vector<uint8_t>& archive, const RunOptions& options = {}) {
    return OpenAndExtract(module_, kClsidXzHandler, archive, options);
  }
};

// Opens `archive` and reads one property of its item.
testsupport::PropertyValue ItemProperty(const moduletest::LoadedModule& module,
                                        const std::vector<uint8_t>& archive, PROPID prop_id,
                                        const UInt64* scan_limit = nullptr) {
  ComPtr<IInArchive> handler = module.Handler(kClsidXzHandler);
  ComPtr<testsupport::MemoryInStream> stream(new testsupport::MemoryInStream(archive));
  // The open callback is null here, unlike in a full run, so the handler has to open without one.
  EXPECT_EQ(handler->Open(stream.Get(),
                          scan_limit != nullptr ? scan_limit : &kMaxCheckStartPosition, nullptr),
            S_OK);
  return testsupport::ReadProperty(handler.Get(), 0, prop_id);
}

TEST_F(XzHandlerTest, DecodesWhatXzWrites) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(300000, 1);
  const std::vector<uint8_t> other = testsupport::MakeTestData(70000, 2, false);
  struct Case {
    std::string name;
    std::vector<uint8_t> archive;
    std::vector<uint8_t> expected;
  };
  std::vector<Case> cases;
  for (char level = '0'; level <= '9'; ++level) {
    const std::string option = {'-', level};
    cases.push_back({option, Produce("xz -c " + option, data), data});
  }
  for (const char* check : {"none", "crc32", "crc64", "sha256"}) {
    cases.push_back({check, Produce(std::string("xz -c -3 --check=") + check, data), data});
  }
  // 300000 bytes in blocks of 32768 give ten blocks, the last one partly filled.
  cases.push_back({"multi-block -T4", Produce("xz -c -T4 --block-size=32KiB", data), data});
  cases.push_back({"incompressible", Produce("xz -c", other), other});
  // Empty input still makes a valid xz file: one item, no bytes, and a size that is known to be 0
  // rather than missing.
  cases.push_back({"empty", Produce("xz -c", {}), {}});
  const auto first = Produce("xz -c --check=sha256", data);
  // Seven blocks without a check follow a stream that uses SHA-256, so the decoder has to take the
  // check type anew from each stream header.
  const auto second = Produce("xz -c -T4 --block-size=10000 --check=none", other);
  cases.push_back({"concatenated", Concat({first, second}), Concat({data, other})});
  // The xz format allows zero bytes between and after streams in multiples of four, hence 8 and 4.
  cases.push_back({"stream padding",
                   Concat({first, std::vector<uint8_t>(8, 0), second, std::vector<uint8_t>(4, 0)}),
                   Concat({data, other})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = Run(c.archive);
    ASSERT_EQ(run.open, S_OK);
    EXPECT_EQ(run.items, 1u);
    EXPECT_EQ(run.extract, S_OK);
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
    // Compared as a bool so that a mismatch prints the two sizes and not hundreds of thousands of
    // bytes.
    EXPECT_TRUE(run.bytes == c.expected) << run.bytes.size() << " vs " << c.expected.size();
    EXPECT_TRUE(run.on_caller_thread);
    const auto size = ItemProperty(module_, c.archive, kpidSize);
    EXPECT_EQ(size.vt, VT_UI8);
    EXPECT_EQ(size.number, c.expected.size());
    const auto path = ItemProperty(module_, c.archive, kpidPath);
    EXPECT_EQ(path.result, S_OK);
    // The xz format stores no file name, so the path is a successful but empty answer.
    EXPECT_EQ(path.vt, VT_EMPTY);
  }
}

TEST_F(XzHandlerTest, ManyBlocksThroughTheThreadedDecoder) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(12 << 20, 3);
  // 12 MiB in 512 KiB blocks makes 24 blocks, enough to keep several threads busy.
  const auto archive = Produce("xz -c -1 -T4 --block-size=512KiB", data);
  // 0 leaves reads uncapped; 4093 is odd, so capped reads drift across block and buffer boundaries
  // instead of lining up with them.
  for (uint32_t max_read : {0u, 4093u}) {
    RunResult run = Run(archive, moduletest::SmallReads(max_read));
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
    EXPECT_TRUE(run.bytes == data);
    EXPECT_TRUE(run.on_caller_thread);
  }
}

TEST_F(XzHandlerTest, ReadsOfAFewBytesAtATime) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(40000, 4);
  // Eight small blocks, four bytes of padding and a second stream make tiny reads split every kind
  // of header, index and footer.
  const auto archive = Concat({Produce("xz -c -T2 --block-size=5000", data),
                               std::vector<uint8_t>(4, 0), Produce("xz -c -9e", data)});
  for (uint32_t max_read : {1u, 2u, 3u, 7u}) {
    RunResult run = Run(archive, moduletest::SmallReads(max_read));
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk}) << max_read;
    EXPECT_TRUE(run.bytes == Concat({data, data})) << max_read;
  }
}

TEST_F(XzHandlerTest, OpenRefusesWhatIsNotXz) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(5000, 5);
  auto bad_header_crc = Produce("xz -c", data);
  // The stream header is 6 magic bytes, 2 flag bytes and a CRC32 at offsets 8 to 11, so this
  // breaks the stored CRC and leaves the magic intact.
  bad_header_crc[8] ^= 0x01;
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      data,
      Produce("gzip -c", data),
      {0xFD, '7', 'z', 'X', 'Z', 0x00},
      bad_header_crc,
      Produce("xz -c --format=lzma", data),
  };
  // S_FALSE means the format was not recognised, as opposed to an error. The six-byte input is the
  // magic alone, too short for the 12-byte stream header.
  for (const auto& input : inputs) {
    EXPECT_EQ(Run(input).open, S_FALSE) << input.size();
  }
}

TEST_F(XzHandlerTest, DamageGivesTheMatchingResult) {
  const std::vector<uint8_t> text = testsupport::MakeTestData(100000, 6);
  const std::vector<uint8_t> noise = testsupport::MakeTestData(100000, 7, false);
  const auto archive = Produce("xz -c --check=crc64", text);
  // Random bytes are stored in LZMA2's uncompressed chunks: a changed byte there decodes fine,
  // and only the block's check can notice.
  const auto stored = Produce("xz -c --check=crc32", noise);
  auto check_only = stored;
  check_only[1000] ^= 0x40;
  auto block_header = archive;
  block_header[13] ^= 0x01;  // inside the first block header, which has its own CRC32
  auto index = archive;
  // The footer takes the last 12 bytes and the index's CRC32 the 4 before it, so this byte lies in
  // the index content which that CRC covers.
  index[index.size() - 20] ^= 0x55;  // in the index / footer
  struct Case {
    std::string name;
    std::vector<uint8_t> input;
    int32_t result;
  };
  // Every input keeps its 12-byte stream header whole, which is why each one opens and the damage
  // shows only in extraction. Three zeros fail as padding because the length must be a multiple of
  // four.
  const Case cases[] = {
      {"truncated in the data", std::vector<uint8_t>(archive.begin(), archive.begin() + 2000),
       kOpResultUnexpectedEnd},
      {"truncated by one byte", std::vector<uint8_t>(archive.begin(), archive.end() - 1),
       kOpResultUnexpectedEnd},
      {"header only", std::vector<uint8_t>(archive.begin(), archive.begin() + 12),
       kOpResultUnexpectedEnd},
      {"check mismatch", check_only, kOpResultCrcError},
      {"block header", block_header, kOpResultDataError},
      {"index", index, kOpResultDataError},
      {"data after the end", Concat({archive, {'j', 'u', 'n', 'k', '!'}}), kOpResultDataAfterEnd},
      {"padding not a multiple of four", Concat({archive, {0, 0, 0}}), kOpResultDataAfterEnd},
      {"zeros then data", Concat({archive, {0, 0, 0, 0, 1}}), kOpResultDataAfterEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = Run(c.input);
    ASSERT_EQ(run.open, S_OK);
    // Damage is reported through the item's operation result; Extract itself still succeeds.
    EXPECT_EQ(run.extract, S_OK);
    EXPECT_EQ(run.results, std::vector<int32_t>{c.result});
    // Test mode reaches the same verdict.
    EXPECT_EQ(Run(c.input, moduletest::TestMode()).results, std::vector<int32_t>{c.result});
  }
  // Everything before the trailing bytes is delivered.
  EXPECT_TRUE(Run(Concat({archive, {'x'}})).bytes == text);
}

// The CRC32 of xz's headers (the gzip polynomial).
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // applied only when the bit shifted out is 1.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// A block header that asks for a dictionary larger than the module's memory limit is refused
// as unsupported before anything of that size is allocated; one within it decodes.
TEST_F(XzHandlerTest, ADictionaryPastTheMemoryLimitIsRefused) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(10000, 13);
  const auto archive = Produce("xz -c -0 -T1", data);
  // xz -0 writes a 12-byte block header without sizes: size, flags, LZMA2 id 0x21, one
  // property byte (the dictionary size), padding, CRC32.
  ASSERT_EQ(archive[12], 0x02);
  // Zero flags mean one filter and no size fields. That fixes the layout: filter id at 14,
  // property length at 15, dictionary byte at 16.
  ASSERT_EQ(archive[13], 0x00);
  ASSERT_EQ(archive[14], 0x21);
  struct Case {
    uint8_t dictionary;  // LZMA2's encoding: (2 | (b & 1)) << (b / 2 + 11) bytes
    int32_t result;
  };
  // For 28 the formula gives 2 << (14 + 11), which is 2^26 bytes. 40 is the format's special value
  // for 4 GiB - 1, outside the formula.
  const Case cases[] = {{28, kOpResultOk},                  // 64 MiB
                        {38, kOpResultUnsupportedMethod},   // 1.5 GiB
                        {40, kOpResultUnsupportedMethod}};  // 4 GiB - 1
  for (const Case& c : cases) {
    auto patched = archive;
    patched[16] = c.dictionary;
    // The header's CRC32 covers its first 8 bytes, offsets 12 to 19, and is stored little-endian
    // at 20 to 23. Without recomputing it, the patched header would be rejected as damaged before
    // its dictionary size mattered.
    const uint32_t crc = Crc32(&patched[12], 8);
    for (int i = 0; i < 4; ++i)
      patched[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
    RunResult run = Run(patched);
    ASSERT_EQ(run.open, S_OK);
    EXPECT_EQ(run.results, std::vector<int32_t>{c.result}) << int{c.dictionary};
    if (c.result == kOpResultOk) {
      EXPECT_TRUE(run.bytes == data);
    }
  }
}

TEST_F(XzHandlerTest, SizeFromTheIndexWithinTheScanLimit) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(100000, 12);
  // The second stream has twelve blocks, so the expected 200000 is reached only by adding up all
  // blocks of both streams.
  const auto archive =
      Concat({Produce("xz -c", data), Produce("xz -c -T2 --block-size=9000", data)});
  EXPECT_EQ(ItemProperty(module_, archive, kpidSize).number, 2 * data.size());
  // A pointer to 0 is a real limit of zero, while a null pointer would select the library's
  // default; with no room to scan, the size is left empty.
  const UInt64 none = 0;
  EXPECT_EQ(ItemProperty(module_, archive, kpidSize, &none).vt, VT_EMPTY);
  // Data after the end leaves the size unknown rather than wrong.
  EXPECT_EQ(ItemProperty(module_, Concat({archive, {'x'}}), kpidSize).vt, VT_EMPTY);
  // The xz format has no field for a modification time.
  EXPECT_EQ(ItemProperty(module_, archive, kpidMTime).vt, VT_EMPTY);
}

}  // namespace
