// Tests of the gzip handler in 7z.dll: files made by gzip, pigz, bgzip and python's zlib, damage,
// the modification time and the scan limit (the handler contract: HandlerContractTest.cpp). Each
// case runs on the module loaded by name and on a handler linked in with every member on the
// parallel inflate in small chunks; the parallel engine's own cases (threads and memory refused,
// members decided one by one) use linked handlers with the options they need.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/ScanLimit.h"
#include "gzip/GzipHandler.h"
#include "module/support/ArchiveRun.h"
#include "module/support/ModuleLoader.h"
#include "module/support/ParallelEverywhere.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

using moduletest::Concat;
using moduletest::Produce;
using moduletest::RunOptions;
using moduletest::RunResult;

// A command that writes one gzip member of its standard input with the optional header fields
// that `flags` names (FEXTRA 4, FNAME 8, FCOMMENT 16, FHCRC 2) around deflate data made by
// zlib; `bad_hcrc` stores a wrong header CRC (gzip/gzip_fixtures.py).
std::string CraftedMember(int flags, bool bad_hcrc = false) {
  return "python3 " + testsupport::ShellQuote(ORV_GZIP_FIXTURES_SCRIPT) + " member " +
         std::to_string(flags) + (bad_hcrc ? " bad-hcrc" : "");
}

// Every member on the parallel inflate, in chunks of `chunk` bytes on `workers` threads.
orvmodule::EngineOptions ParallelEverywhere(size_t chunk = 1024, unsigned workers = 2) {
  return moduletest::ParallelEverywhere(chunk, workers);
}

orvmodule::EngineOptions OneThread() {
  orvmodule::EngineOptions options;
  options.workers = 0;
  return options;
}

// How a case's handler is made: null for the module's CreateObject.
struct Engine {
  const char* name;
  bool linked;
  orvmodule::EngineOptions options;
};

void PrintTo(const Engine& engine, std::ostream* out) {
  *out << engine.name;
}

class GzipHandlerTest : public ::testing::TestWithParam<Engine> {
 protected:
  moduletest::LoadedModule module_;
  RunResult Run(const std::vector<uint8_t>& archive, RunOptions options = {}) {
    if (GetParam().linked)
      return RunWith(GetParam().options, archive, std::move(options));
    return moduletest::OpenAndExtract(module_, kClsidGzipHandler, archive, options);
  }
  RunResult RunWith(const orvmodule::EngineOptions& engine, const std::vector<uint8_t>& archive,
                    RunOptions options = {}) {
    options.make_handler = [engine] { return orvmodule::gzip::CreateGzipHandler(engine); };
    return moduletest::OpenAndExtract(module_, kClsidGzipHandler, archive, options);
  }
  testsupport::PropertyValue Property(const std::vector<uint8_t>& archive, PROPID prop_id) {
    ComPtr<IInArchive> handler = module_.Handler(kClsidGzipHandler);
    ComPtr<testsupport::MemoryInStream> stream(new testsupport::MemoryInStream(archive));
    EXPECT_EQ(handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr), S_OK);
    return testsupport::ReadProperty(handler.Get(), 0, prop_id);
  }
};

TEST_P(GzipHandlerTest, DecodesWhatGzipAndPigzWrite) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(400000, 21);
  const std::vector<uint8_t> noise = testsupport::MakeTestData(100000, 22, false);
  struct Case {
    std::string name;
    std::vector<uint8_t> archive;
    std::vector<uint8_t> expected;
  };
  std::vector<Case> cases = {
      {"gzip -1", Produce("gzip -c -1", data), data},
      {"gzip -6", Produce("gzip -c -6", data), data},
      {"gzip -9", Produce("gzip -c -9", data), data},
      {"gzip stored", Produce("gzip -c -1", noise), noise},
      {"pigz", Produce("pigz -c -p 4 -b 128", data), data},
      {"pigz -i -11", Produce("pigz -c -i -p 4 -b 64", data), data},
      {"pigz -11 (zopfli)", Produce("pigz -c -11", testsupport::MakeTestData(30000, 23)),
       testsupport::MakeTestData(30000, 23)},
      {"empty", Produce("gzip -c", {}), {}},
      {"two members", Concat({Produce("gzip -c", data), Produce("pigz -c", noise)}),
       Concat({data, noise})},
  };
  for (int flags : {4, 8, 16, 2, 30}) {
    cases.push_back({"fields " + std::to_string(flags), Produce(CraftedMember(flags), data), data});
  }
  cases.push_back({"members with all fields",
                   Concat({Produce(CraftedMember(30), noise), Produce("gzip -c -n", data),
                           Produce(CraftedMember(30), {})}),
                   Concat({noise, data})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = Run(c.archive);
    ASSERT_EQ(run.open, S_OK);
    EXPECT_EQ(run.items, 1u);
    EXPECT_EQ(run.extract, S_OK);
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
    EXPECT_TRUE(run.bytes == c.expected) << run.bytes.size() << " vs " << c.expected.size();
    EXPECT_TRUE(run.on_caller_thread);
    const auto path = Property(c.archive, kpidPath);
    EXPECT_EQ(path.result, S_OK);
    EXPECT_EQ(path.vt, VT_EMPTY);
    // The size is not reported: ISIZE is only its low 32 bits, and of one member only.
    EXPECT_EQ(Property(c.archive, kpidSize).vt, VT_EMPTY);
  }
}

// A member large enough for the parallel inflate as it is by default (on five cores or more):
// sound, it decodes to its data; damaged, it ends as the one-thread decoder ends it, with the
// same bytes before the damage.
TEST_P(GzipHandlerTest, LargeMembersDecodeAsOneThreadDecodesThem) {
  std::vector<std::vector<uint8_t>> pieces;
  for (uint32_t i = 0; i < 12; ++i) {
    pieces.push_back(testsupport::MakeTestData(1 << 20, 40 + i));
    pieces.push_back(testsupport::MakeTestData(1 << 20, 60 + i, false));
  }
  const std::vector<uint8_t> data = Concat(pieces);
  const std::vector<uint8_t> sound = Produce("gzip -c -6", data);
  ASSERT_GT(sound.size(), 16u << 20);
  orvmodule::EngineOptions parallel;
  parallel.workers = 4;
  RunResult run = RunWith(parallel, sound);
  ASSERT_EQ(run.open, S_OK);
  EXPECT_EQ(run.extract, S_OK);
  EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
  EXPECT_TRUE(run.bytes == data) << run.bytes.size() << " vs " << data.size();

  // A flipped bit in the middle, and a stream cut short there.
  std::vector<uint8_t> flipped = sound;
  flipped[flipped.size() / 2] ^= 0x10;
  const std::vector<uint8_t> cut(sound.begin(), sound.begin() + sound.size() / 2);
  for (const std::vector<uint8_t>& damaged : {flipped, cut}) {
    const RunResult expected = RunWith(OneThread(), damaged);
    const RunResult got = RunWith(parallel, damaged);
    EXPECT_EQ(got.extract, expected.extract);
    EXPECT_EQ(got.results, expected.results);
    EXPECT_NE(got.results, std::vector<int32_t>{kOpResultOk});
    EXPECT_EQ(got.bytes.size(), expected.bytes.size());
    EXPECT_TRUE(got.bytes == expected.bytes);
  }
}

TEST_P(GzipHandlerTest, ReportsTheModificationTimeWhenTheHeaderHasOne) {
  testsupport::TempDir dir;
  const auto file = dir / "dated.txt";
  testsupport::WriteFileBytes(file, testsupport::MakeTestData(1000, 24));
  ASSERT_EQ(
      testsupport::RunCommand("touch -d @1234567890 " + testsupport::ShellQuote(file.string())), 0);
  // gzip stores a named file's name and time.
  ASSERT_EQ(testsupport::RunCommand("gzip -k " + testsupport::ShellQuote(file.string())), 0);
  const auto named = testsupport::ReadFileBytes(dir / "dated.txt.gz");
  const auto time = Property(named, kpidMTime);
  EXPECT_EQ(time.vt, VT_FILETIME);
  EXPECT_EQ(time.TimeTicks(), 116444736000000000ull + 12345678900000000ull);
  EXPECT_EQ(Property(Produce(CraftedMember(30), {1, 2, 3}), kpidMTime).TimeTicks(),
            116444736000000000ull + 16000000000000000ull);
  // gzip -n stores no time (MTIME 0).
  EXPECT_EQ(Property(Produce("gzip -c -n", {1, 2, 3}), kpidMTime).vt, VT_EMPTY);
}

// A header is read within the scan limit (at least 64 KiB of it), so that a name without end
// cannot make Open read all of a large input.
TEST_P(GzipHandlerTest, OpenReadsTheHeaderWithinTheScanLimit) {
  // gzip's member with its header's name flag set and a 200000-byte name put in.
  auto archive = Produce("gzip -c -n", {1, 2, 3});
  archive[3] = 0x08;
  std::vector<uint8_t> name(200000, 'n');
  name.push_back(0);
  archive.insert(archive.begin() + 10, name.begin(), name.end());
  auto run = Run(archive);
  EXPECT_EQ(run.open, S_OK);
  EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
  EXPECT_EQ(run.bytes, (std::vector<uint8_t>{1, 2, 3}));
  const UInt64 small = 100000;
  moduletest::RunOptions options;
  options.scan_limit = &small;
  run = Run(archive, options);
  EXPECT_EQ(run.open, S_FALSE);
  EXPECT_LE(run.stream->FurthestRequestedEnd(), small);
}

TEST_P(GzipHandlerTest, ReadsOfAFewBytesAtATime) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(30000, 25);
  const auto archive = Concat({Produce(CraftedMember(30), data), Produce("pigz -c -b 32", data)});
  for (uint32_t max_read : {1u, 2u, 3u, 5u}) {
    RunResult run = Run(archive, moduletest::SmallReads(max_read));
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk}) << max_read;
    EXPECT_TRUE(run.bytes == Concat({data, data})) << max_read;
  }
}

TEST_P(GzipHandlerTest, OpenRefusesWhatIsNotGzip) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(5000, 26);
  auto other_method = Produce("gzip -c", data);
  other_method[2] = 7;
  auto reserved_flag = Produce("gzip -c", data);
  reserved_flag[3] |= 0x20;
  const auto gz = Produce(CraftedMember(30), data);
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0x1F},
      {0x1F, 0x8B, 0x08, 0x00},
      data,
      Produce("xz -c", data),
      other_method,
      reserved_flag,
      Produce(CraftedMember(30, /*bad_hcrc=*/true), data),
      std::vector<uint8_t>(gz.begin(), gz.begin() + 30),  // cut inside the name
  };
  for (const auto& input : inputs) {
    EXPECT_EQ(Run(input).open, S_FALSE) << input.size();
  }
}

TEST_P(GzipHandlerTest, DamageGivesTheMatchingResult) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(200000, 27);
  const auto archive = Produce("gzip -c -n", data);
  auto crc = archive;
  crc[crc.size() - 6] ^= 0x01;
  auto isize = archive;
  isize[isize.size() - 1] ^= 0x01;
  auto bad_block = archive;
  bad_block[10] = 0x07;  // the first deflate block: final, type 3 (reserved)
  struct Case {
    std::string name;
    std::vector<uint8_t> input;
    int32_t result;
  };
  const Case cases[] = {
      {"truncated in the data", std::vector<uint8_t>(archive.begin(), archive.begin() + 3000),
       kOpResultUnexpectedEnd},
      {"truncated in the trailer", std::vector<uint8_t>(archive.begin(), archive.end() - 3),
       kOpResultUnexpectedEnd},
      {"header only", std::vector<uint8_t>(archive.begin(), archive.begin() + 10),
       kOpResultUnexpectedEnd},
      {"CRC32 mismatch", crc, kOpResultCrcError},
      {"ISIZE mismatch", isize, kOpResultDataError},
      {"invalid block type", bad_block, kOpResultDataError},
      {"data after the end", Concat({archive, {'j', 'u', 'n', 'k'}}), kOpResultDataAfterEnd},
      {"zeros and then data after the end", Concat({archive, std::vector<uint8_t>(8, 0), {'x'}}),
       kOpResultDataAfterEnd},
      {"one byte after the end", Concat({archive, {0x1F}}), kOpResultDataAfterEnd},
      {"second member's header CRC", Concat({archive, Produce(CraftedMember(30, true), data)}),
       kOpResultHeadersError},
      {"second member truncated", Concat({archive, {0x1F, 0x8B, 0x08, 0x00, 0x00}}),
       kOpResultUnexpectedEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = Run(c.input);
    ASSERT_EQ(run.open, S_OK);
    EXPECT_EQ(run.extract, S_OK);
    EXPECT_EQ(run.results, std::vector<int32_t>{c.result});
    EXPECT_EQ(Run(c.input, moduletest::TestMode()).results, std::vector<int32_t>{c.result});
  }
  EXPECT_TRUE(Run(Concat({archive, {'x'}})).bytes == data);
}

// A member whose deflate data goes bad leaves the same bytes wherever it stands: alone, or after
// a sound member whose output the buffers held before (ISA-L counts, at some damage, bytes that it
// never wrote into the room or from its own history buffer, which hold the earlier member's).
TEST_P(GzipHandlerTest, ADamagedMemberLeavesBytesThatDoNotDependOnTheBuffers) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(300000, 29, false);
  const auto sound = Produce("gzip -c -1 -n", data);
  for (const char* kind : {"stored-header", "distance"}) {
    SCOPED_TRACE(kind);
    const auto damaged = Produce(
        "python3 " + testsupport::ShellQuote(ORV_GZIP_FIXTURES_SCRIPT) + " damaged " + kind, {});
    const RunResult alone = Run(damaged);
    EXPECT_EQ(alone.results, std::vector<int32_t>{kOpResultDataError});
    EXPECT_GT(alone.bytes.size(), 0u);
    const RunResult after = Run(Concat({sound, damaged}));
    EXPECT_EQ(after.results, std::vector<int32_t>{kOpResultDataError});
    EXPECT_TRUE(after.bytes == Concat({data, alone.bytes}))
        << after.bytes.size() << " vs " << data.size() << " + " << alone.bytes.size();
  }
}

// Zero bytes to the end after the last member are padding (a tar file padded to its tape block,
// which gzip(1) accepts too); the trailer is checked wherever the reads split it.
TEST_P(GzipHandlerTest, TrailersAndPaddingWhateverTheReadSizes) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(70000, 28);
  const auto member = Produce("gzip -c -n", data);
  auto isize = member;
  isize[isize.size() - 4] ^= 0x80;
  auto crc = member;
  crc[crc.size() - 8] ^= 0x80;
  struct Case {
    std::string name;
    std::vector<uint8_t> input;
    int32_t result;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"one member", member, kOpResultOk, data},
      {"one zero byte", Concat({member, {0}}), kOpResultOk, data},
      {"a tape block of zeros", Concat({member, std::vector<uint8_t>(10240, 0)}), kOpResultOk,
       data},
      {"two members and zeros", Concat({member, member, std::vector<uint8_t>(3000, 0)}),
       kOpResultOk, Concat({data, data})},
      {"zeros and then a member", Concat({member, std::vector<uint8_t>(4, 0), member}),
       kOpResultDataAfterEnd, data},
      {"ISIZE mismatch", isize, kOpResultDataError, data},
      {"CRC32 mismatch", crc, kOpResultCrcError, data},
      {"ISIZE mismatch in the second member", Concat({member, isize}), kOpResultDataError,
       Concat({data, data})},
  };
  for (const Case& c : cases) {
    for (uint32_t max_read : {0u, 1u, 3u, 7u, 9u}) {
      SCOPED_TRACE(c.name + ", reads of " + std::to_string(max_read));
      RunResult run = Run(c.input, moduletest::SmallReads(max_read));
      ASSERT_EQ(run.open, S_OK);
      EXPECT_EQ(run.extract, S_OK);
      EXPECT_EQ(run.results, std::vector<int32_t>{c.result});
      EXPECT_TRUE(run.bytes == c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, GzipHandlerTest,
                         ::testing::Values(Engine{"module", false, {}},
                                           Engine{"parallel", true, ParallelEverywhere()}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
