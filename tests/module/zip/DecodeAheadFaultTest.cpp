// The zip decode-ahead where the system holds back: threads that cannot be started, buffers
// that cannot be had, and damaged entries. Whatever it gets, the host sees what the one-thread
// streamed path gives: the same results and the same bytes for every item, damaged ones too.
// The handler comes from the module's zip library linked here, so that the engines' test seam
// (system/EngineResources.h) reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/ComPtr.h"
#include "common/ScanLimit.h"
#include "module/zip/ZipTestSupport.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"
#include "support/TestSupport.h"
#include "system/EngineResources.h"
#include "zip/ZipHandler.h"

namespace {

struct Outcome {
  HRESULT result = E_FAIL;
  std::vector<int32_t> results;
  std::vector<std::vector<uint8_t>> bytes;

  bool operator==(const Outcome&) const = default;
};

// The items `indices` of `archive` (empty: all) extracted with decode-ahead as `way` says: "off"
// (every entry streamed on the caller's thread) or its number of workers.
Outcome Extract(const std::vector<uint8_t>& archive, const char* way,
                const std::vector<UInt32>& indices = {}) {
  orvmodule::EngineOptions options;
  options.zip_decode_ahead = std::string(way) != "off";
  options.workers = options.zip_decode_ahead ? static_cast<unsigned>(std::stoul(way)) : 0;
  ComPtr<IInArchive> handler(orvmodule::zip::CreateZipHandler(options));
  ComPtr<IInStream> stream(new testsupport::MemoryInStream(archive));
  Outcome outcome;
  if (handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr) != S_OK)
    return outcome;
  UInt32 items = 0;
  handler->GetNumberOfItems(&items);
  ComPtr<testsupport::RecordingExtractCallback> callback(new testsupport::RecordingExtractCallback);
  outcome.result = indices.empty()
                       ? handler->Extract(nullptr, UINT32_MAX, 0, callback.Get())
                       : handler->Extract(indices.data(), static_cast<UInt32>(indices.size()), 0,
                                          callback.Get());
  outcome.results = callback->OperationResults();
  for (UInt32 index = 0; index < items; ++index)
    outcome.bytes.push_back(callback->ItemBytes(index));
  return outcome;
}

class DecodeAheadFaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::TempDir dir;
    damaged_ = new std::vector<uint8_t>(
        ziptest::PythonArchive("damaged_stored_headers", dir.path() / "damaged.zip"));
    mixed_ = new std::vector<uint8_t>(ziptest::PythonArchive("mixed_tree", dir.path() / "m.zip"));
  }
  static void TearDownTestSuite() {
    delete damaged_;
    delete mixed_;
  }
  static std::vector<const std::vector<uint8_t>*> Archives() { return {damaged_, mixed_}; }

  static inline std::vector<uint8_t>* damaged_ = nullptr;
  static inline std::vector<uint8_t>* mixed_ = nullptr;
};

TEST_F(DecodeAheadFaultTest, DamagedEntriesLeaveTheStreamedBytes) {
  const Outcome streamed = Extract(*damaged_, "off");
  ASSERT_EQ(streamed.results.size(), 17u);
  EXPECT_EQ(streamed.results[0], kOpResultOk);
  size_t failed = 0;
  for (size_t i = 1; i < streamed.results.size(); ++i) {
    failed += streamed.results[i] == kOpResultDataError ? 1 : 0;
    // What a damaged entry leaves is the sound entry's bytes up to the damage, then some.
    EXPECT_LT(streamed.bytes[i].size(), streamed.bytes[0].size() + 1) << i;
  }
  EXPECT_EQ(failed, streamed.results.size() - 1);
  for (const char* workers : {"0", "1", "4"})
    EXPECT_TRUE(Extract(*damaged_, workers) == streamed) << workers << " workers";
}

// A damaged entry leaves the same bytes whatever the decoder's buffers held before: extracted
// alone, and after the others (ISA-L counts, at some damage, bytes of its room that it never
// wrote).
TEST_F(DecodeAheadFaultTest, DamagedEntriesLeaveBytesThatDoNotDependOnTheBuffers) {
  for (const char* way : {"off", "4"}) {
    const Outcome all = Extract(*damaged_, way);
    ASSERT_EQ(all.bytes.size(), 17u) << way;
    for (UInt32 index : {3u, 4u, 13u, 16u}) {
      const Outcome alone = Extract(*damaged_, way, {index});
      EXPECT_EQ(alone.results, std::vector<int32_t>{all.results[index]}) << way << ", " << index;
      EXPECT_TRUE(alone.bytes[index] == all.bytes[index]) << way << ", " << index;
    }
  }
}

TEST_F(DecodeAheadFaultTest, ThreadsThatCannotStartAreDoneWithout) {
  struct Case {
    const char* name;
    std::set<unsigned> refused;  // thread starts that fail, numbered from 1; empty: all
    unsigned asked;              // the starts then asked for: up to the first refusal
  };
  const Case cases[] = {{"first", {1}, 1}, {"second", {2}, 2}, {"fifth", {5}, 5}, {"every", {}, 1}};
  for (const std::vector<uint8_t>* archive : Archives()) {
    const Outcome streamed = Extract(*archive, "off");
    for (const Case& c : cases) {
      std::atomic<unsigned> asked{0};
      orvmodule::ScopedEngineResourceFaults faults(
          [&](unsigned start) {
            asked = start;
            return c.refused.empty() || c.refused.count(start) > 0;
          },
          nullptr);
      EXPECT_TRUE(Extract(*archive, "6") == streamed) << c.name;
      EXPECT_EQ(asked.load(), c.asked) << c.name;
    }
  }
}

TEST_F(DecodeAheadFaultTest, BuffersThatCannotBeHadAreStreamed) {
  struct Case {
    const char* name;
    std::function<bool(size_t size, unsigned call)> refuse;
  };
  const Case cases[] = {
      {"every buffer", [](size_t, unsigned) { return true; }},
      {"from 1 MiB", [](size_t size, unsigned) { return size >= (1u << 20); }},
      {"every third", [](size_t, unsigned call) { return call % 3 == 0; }},
  };
  for (const std::vector<uint8_t>* archive : Archives()) {
    const Outcome streamed = Extract(*archive, "off");
    for (const Case& c : cases) {
      for (const char* workers : {"0", "4"}) {
        std::atomic<unsigned> calls{0};
        std::atomic<unsigned> refusals{0};
        orvmodule::ScopedEngineResourceFaults faults(nullptr, [&](size_t size) {
          const bool refused = c.refuse(size, ++calls);
          refusals += refused ? 1 : 0;
          return refused;
        });
        EXPECT_TRUE(Extract(*archive, workers) == streamed) << c.name << ", " << workers;
        EXPECT_GT(refusals.load(), 0u) << c.name << ", " << workers;
      }
    }
  }
}

}  // namespace
