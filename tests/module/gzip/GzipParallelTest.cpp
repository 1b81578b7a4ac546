// The gzip handler's parallel engine against its one-thread decoder, on handlers linked in with
// the engine options each case needs: the same bytes and results on files that real tools write,
// sound and damaged, when threads or memory are refused, and files of many small members read
// once instead of once per member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gzip/GzipHandler.h"
#include "module/support/ArchiveRun.h"
#include "module/support/ModuleLoader.h"
#include "module/support/ParallelEverywhere.h"
#include "support/TestSupport.h"
#include "system/EngineResources.h"

namespace {

using moduletest::Concat;
using moduletest::Produce;
using moduletest::RunResult;

orvmodule::EngineOptions OneThread() {
  orvmodule::EngineOptions options;
  options.workers = 0;
  return options;
}

// Every member on the parallel inflate, in small chunks.
orvmodule::EngineOptions Parallel(unsigned workers = 4) {
  return moduletest::ParallelEverywhere(/*chunk=*/4096, workers);
}

// Z_FIXED: every block fixed-Huffman, as some encoders write.
const char kFixedHuffman[] =
    "python3 -c 'import sys, zlib; c = zlib.compressobj(6, zlib.DEFLATED, 31, 8, zlib.Z_FIXED); "
    "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read()) + c.flush())'";

struct Input {
  std::string name;
  std::vector<uint8_t> archive;
  std::vector<uint8_t> data;
};

// Small files of the kinds that cost the parallel path most: blocks of every type, a block far
// longer than a chunk's output cap (zeros), members of BGZF and of pigz.
std::vector<Input> Inputs() {
  std::vector<uint8_t> mixed =
      Concat({testsupport::MakeTestData(300000, 90), testsupport::MakeTestData(100000, 91, false),
              testsupport::MakeTestData(300000, 92)});
  const std::vector<uint8_t> image =
      Concat({std::vector<uint8_t>(3 << 20, 0), testsupport::MakeTestData(200000, 93, false)});
  return {
      {"gzip -6", Produce("gzip -c -6", mixed), mixed},
      {"pigz -9 -b 64", Produce("pigz -c -9 -p 4 -b 64", mixed), mixed},
      {"igzip -1", Produce("igzip -c -1", mixed), mixed},
      {"fixed Huffman", Produce(kFixedHuffman, mixed), mixed},
      {"zeros then noise, gzip -9", Produce("gzip -c -9", image), image},
      {"bgzip", Produce("bgzip -c", mixed), mixed},
  };
}

class GzipParallelTest : public ::testing::Test {
 protected:
  RunResult Run(const orvmodule::EngineOptions& engine, const std::vector<uint8_t>& archive) {
    moduletest::RunOptions options;
    options.make_handler = [engine] { return orvmodule::gzip::CreateGzipHandler(engine); };
    return moduletest::OpenAndExtract(module_, kClsidGzipHandler, archive, options);
  }
  // The run with `engine` ends as the one-thread run ends, with the same bytes.
  void ExpectAsOneThread(const orvmodule::EngineOptions& engine,
                         const std::vector<uint8_t>& archive) {
    const RunResult expected = Run(OneThread(), archive);
    const RunResult got = Run(engine, archive);
    ASSERT_EQ(got.open, S_OK);
    EXPECT_EQ(got.extract, expected.extract);
    EXPECT_EQ(got.results, expected.results);
    EXPECT_EQ(got.bytes.size(), expected.bytes.size());
    EXPECT_TRUE(got.bytes == expected.bytes);
    EXPECT_TRUE(got.on_caller_thread);
  }

  moduletest::LoadedModule module_;
};

TEST_F(GzipParallelTest, SoundAndDamagedFilesEndAsOnOneThread) {
  for (const Input& input : Inputs()) {
    SCOPED_TRACE(input.name);
    const RunResult sound = Run(Parallel(), input.archive);
    EXPECT_EQ(sound.results, std::vector<int32_t>{kOpResultOk});
    EXPECT_TRUE(sound.bytes == input.data);
    // Bits flipped at places through the deflate data, and the file cut short.
    for (size_t eighth = 1; eighth < 8; eighth += 2) {
      SCOPED_TRACE(eighth);
      std::vector<uint8_t> flipped = input.archive;
      flipped[flipped.size() * eighth / 8] ^= 0x24;
      ExpectAsOneThread(Parallel(), flipped);
    }
    ExpectAsOneThread(Parallel(),
                      std::vector<uint8_t>(input.archive.begin(),
                                           input.archive.begin() + input.archive.size() * 5 / 8));
  }
}

// A thread that cannot be started leaves the engine on those that could, down to the caller's
// own; an allocation that fails hands the stream to the one-thread decoder. Each run refuses from
// its own n-th engine thread start or buffer on.
TEST_F(GzipParallelTest, ThreadsAndMemoryThatAreNotThere) {
  const std::vector<Input> inputs = Inputs();
  for (const Input* input : {&inputs[0], &inputs[4], &inputs[5]}) {
    std::vector<uint8_t> damaged = input->archive;
    damaged[damaged.size() * 3 / 4] ^= 0x81;
    for (unsigned from : {1u, 2u, 5u}) {
      SCOPED_TRACE(input->name + ", thread starts refused from the " + std::to_string(from));
      const auto refused = [from] {
        return orvmodule::ScopedEngineResourceFaults(
            [from](unsigned start) { return start >= from; }, nullptr);
      };
      const orvmodule::EngineOptions engine = Parallel(6);
      RunResult sound;
      {
        const auto faults = refused();
        sound = Run(engine, input->archive);
      }
      EXPECT_EQ(sound.results, std::vector<int32_t>{kOpResultOk});
      EXPECT_TRUE(sound.bytes == input->data);
      const auto faults = refused();
      ExpectAsOneThread(engine, damaged);
    }
    for (unsigned from : {1u, 2u, 5u, 40u}) {
      SCOPED_TRACE(input->name + ", allocations refused from the " + std::to_string(from));
      const auto refused = [from] {
        return orvmodule::ScopedEngineResourceFaults(
            nullptr, [from, taken = 0u](size_t) mutable { return ++taken >= from; });
      };
      const orvmodule::EngineOptions engine = Parallel();
      RunResult sound;
      {
        const auto faults = refused();
        sound = Run(engine, input->archive);
      }
      EXPECT_EQ(sound.results, std::vector<int32_t>{kOpResultOk});
      EXPECT_TRUE(sound.bytes == input->data);
      const auto faults = refused();
      ExpectAsOneThread(engine, damaged);
    }
  }
}

// Members of 64 KiB are decided one by one: BGZF's by the size its header states, others once
// one of them turned out small. Each byte of the file is read about once, not once per member.
TEST_F(GzipParallelTest, ManySmallMembersAreReadOnce) {
  std::vector<std::vector<uint8_t>> members;
  std::vector<std::vector<uint8_t>> pieces;
  for (uint32_t i = 0; i < 40; ++i) {
    pieces.push_back(testsupport::MakeTestData(64 << 10, 100 + i, i % 3 != 0));
    members.push_back(Produce("gzip -c -n", pieces.back()));
  }
  const std::vector<uint8_t> data = Concat(pieces);
  orvmodule::EngineOptions engine = Parallel();
  engine.parallel_inflate_min_bytes = 512 << 10;
  engine.parallel_inflate_chunk_bytes = 1 << 20;
  struct Case {
    const char* name;
    std::vector<uint8_t> archive;
    double most_read;  // times the file's size
  };
  const Case cases[] = {
      {"bgzip", Produce("bgzip -c", data), 1.1},
      {"members of gzip", Concat(members), 2.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Run(engine, c.archive);
    EXPECT_EQ(run.results, std::vector<int32_t>{kOpResultOk});
    EXPECT_TRUE(run.bytes == data);
    EXPECT_LE(static_cast<double>(run.stream->BytesRead()), c.most_read * c.archive.size());
  }
}

}  // namespace
