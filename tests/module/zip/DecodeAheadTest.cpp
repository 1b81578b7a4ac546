// The zip handler decodes small entries ahead on worker threads, and large deflated ones on
// several cores. What the host sees must not change: every callback call in the same order on
// the thread that called Extract, the same bytes and results, on sound and damaged archives and
// when a callback fails or throws. Each run here is made with every entry streamed on the
// caller's thread by the one-thread decoder, then decoded ahead without workers and with one and
// four, then streamed with every deflated entry on the parallel inflate (small chunks), and the
// transcripts are compared.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "module/zip/ZipTestSupport.h"
#include "support/TestSupport.h"
#include "system/EngineResources.h"
#include "zip/ZipHandler.h"

namespace {

using testsupport::CallbackEvent;
using testsupport::RecordingExtractCallback;

// The ways compared, as the engine options of a handler linked in: decode-ahead (off, or the
// number of workers) and the parallel inflate's chunk size (0: off); and the engine thread start
// of each Extract from which on every one fails (0: none).
struct Way {
  const char* name;
  orvmodule::EngineOptions options;
  unsigned refuse_starts_from = 0;
};

orvmodule::EngineOptions WayOptions(bool decode_ahead, unsigned workers, size_t parallel_chunk) {
  orvmodule::EngineOptions options;
  options.zip_decode_ahead = decode_ahead;
  options.workers = workers;
  options.parallel_inflate_min_bytes = parallel_chunk == 0 ? UINT64_MAX : 0;
  options.parallel_inflate_min_workers = 2;
  options.parallel_inflate_chunk_bytes = parallel_chunk;
  return options;
}

// Four decode-ahead workers asked for, the thread starts failing from the n-th on.
Way Refused(const char* name, unsigned from) {
  return {name, WayOptions(true, 4, 0), from};
}

const Way kOneThread = {"streamed", WayOptions(false, 0, 0)};
const Way kOtherWays[] = {{"decode-ahead without workers", WayOptions(true, 0, 0)},
                          {"decode-ahead on 1 worker", WayOptions(true, 1, 0)},
                          {"decode-ahead on 4 workers", WayOptions(true, 4, 0)},
                          {"parallel inflate, chunks of 4096", WayOptions(false, 2, 4096)},
                          Refused("decode-ahead, no thread could start", 1),
                          Refused("decode-ahead, one thread could start", 2)};

ziptest::OpenedArchive OpenWay(const Way& way, const std::vector<uint8_t>& archive) {
  return ziptest::OpenWith(orvmodule::zip::CreateZipHandler(way.options), archive);
}

// One way of running Extract over an opened archive.
struct ExtractRun {
  const char* name;
  Int32 test_mode = 0;
  std::vector<UInt32> indices = {};  // empty: all
  std::optional<RecordingExtractCallback::Failure> failure = std::nullopt;
  uint64_t stream_fails_after = UINT64_MAX;
};

// Everything the host saw, as text: Extract's result (or the exception), every call with its
// thread, and each item's bytes.
std::string Transcript(IInArchive* handler, const ExtractRun& run) {
  std::ostringstream text;
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback());
  callback->failure = run.failure;
  callback->stream_options.fail_after = run.stream_fails_after;
  try {
    const HRESULT result =
        run.indices.empty()
            ? handler->Extract(nullptr, UINT32_MAX, run.test_mode, callback.Get())
            : handler->Extract(run.indices.data(), static_cast<UInt32>(run.indices.size()),
                               run.test_mode, callback.Get());
    text << "result " << result << "\n";
  } catch (const testsupport::CallbackException& e) {
    text << "exception " << e.code << "\n";
  }
  text << "references " << callback->RefCount() << "\n";
  std::vector<uint32_t> items;
  for (const CallbackEvent& event : callback->Events()) {
    text << event.kind << " " << event.index << " " << event.value
         << (event.on_caller_thread ? "" : " ON ANOTHER THREAD") << "\n";
    if (event.kind == CallbackEvent::kGetStream)
      items.push_back(event.index);
  }
  for (uint32_t index : items) {
    const std::vector<uint8_t> bytes = callback->ItemBytes(index);
    text << "item " << index << ": " << bytes.size() << " bytes, hash "
         << std::hash<std::string>()(std::string(bytes.begin(), bytes.end())) << "\n";
  }
  return text.str();
}

class DecodeAheadTest : public ::testing::Test {
 protected:
  // Runs every way and expects what the one-thread streamed path gives.
  void ExpectSameTranscripts(const char* label, const std::vector<uint8_t>& archive,
                             const std::vector<ExtractRun>& runs) {
    auto opened = OpenWay(kOneThread, archive);
    ASSERT_EQ(opened.open_result, S_OK) << label;
    std::vector<ziptest::OpenedArchive> others;
    for (const Way& way : kOtherWays) {
      others.push_back(OpenWay(way, archive));
      ASSERT_EQ(others.back().open_result, S_OK) << label << ", " << way.name;
    }
    for (const ExtractRun& run : runs) {
      const std::string streamed = Transcript(opened.handler.Get(), run);
      for (size_t i = 0; i < others.size(); ++i) {
        const unsigned from = kOtherWays[i].refuse_starts_from;
        std::optional<orvmodule::ScopedEngineResourceFaults> faults;
        if (from != 0)
          faults.emplace([from](unsigned start) { return start >= from; }, nullptr);
        EXPECT_EQ(Transcript(others[i].handler.Get(), run), streamed)
            << label << ", " << run.name << ", " << kOtherWays[i].name;
      }
    }
  }

  testsupport::TempDir dir_;
  moduletest::LoadedModule module_;
};

TEST_F(DecodeAheadTest, EveryWayGivesTheStreamedTranscript) {
  const std::vector<uint8_t> mixed = ziptest::PythonArchive("mixed_tree", dir_.path() / "m.zip");
  const auto count = static_cast<UInt32>(ziptest::OpenArchive(module_, mixed).ItemCount());
  ASSERT_GT(count, 400u);
  std::vector<UInt32> some;
  for (UInt32 i = count; i-- > 0;) {
    if (i % 7 == 0)
      some.push_back(i);
  }
  some.push_back(some.front());  // an entry twice
  std::vector<ExtractRun> runs = {
      {.name = "all"},
      {.name = "test mode", .test_mode = 1},
      {.name = "some, backwards, one twice", .indices = some},
      {.name = "stream fails", .stream_fails_after = 3000000},
  };
  for (const auto kind : {CallbackEvent::kGetStream, CallbackEvent::kSetOperationResult}) {
    runs.push_back({.name = "callback fails",
                    .failure = RecordingExtractCallback::Failure{kind, 150, E_ABORT}});
    runs.push_back(
        {.name = "callback throws",
         .failure = RecordingExtractCallback::Failure{kind, 60, E_FAIL, /*throw_instead=*/true}});
  }
  ExpectSameTranscripts("mixed tree", mixed, runs);

  // Damaged copies: cut inside the last entries, and bytes changed anywhere before the
  // directory (in headers and data alike).
  testsupport::WriteFileBytes(dir_.path() / "cut.zip", mixed);
  ExpectSameTranscripts("cut short",
                        ziptest::PythonArchive("truncated_entry", dir_.path() / "cut.zip"),
                        {{.name = "all"}});
  std::mt19937 rng(11);
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> damaged = mixed;
    for (int change = 0; change < 20; ++change)
      damaged[rng() % (damaged.size() * 9 / 10)] ^= static_cast<uint8_t>(1 + rng() % 255);
    ExpectSameTranscripts(("damaged " + std::to_string(round)).c_str(), damaged, {{.name = "all"}});
  }
  ExpectSameTranscripts("overlapping entries",
                        ziptest::PythonArchive("overlapping", dir_.path() / "o.zip"),
                        {{.name = "all"}});
}

}  // namespace
