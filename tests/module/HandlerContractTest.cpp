// What every handler of 7z.dll owes its host, checked over xz, gzip and zip alike: test mode and
// skipped items decode without writing, a callback's error stops Extract and is returned, a C++
// exception from a callback passes through without a leak, and damaged copies end in operation
// results rather than crashes. Each format's own cases are in its folder's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "common/ScanLimit.h"
#include "module/support/ArchiveRun.h"
#include "module/support/ModuleLoader.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using moduletest::Concat;
using moduletest::Produce;
using moduletest::RunOptions;
using moduletest::RunResult;
using testsupport::CallbackEvent;
using testsupport::RecordingExtractCallback;

using Bytes = std::vector<uint8_t>;

// An archive and the bytes of each of its items, in item order.
struct Sample {
  Bytes archive;
  std::vector<Bytes> items;
};

// A damaged copy of a sample and what may be said of its run.
struct DamagedCopy {
  std::string what;
  Bytes bytes;
  bool must_open = false;            // Open must accept it (the damage is past the headers)
  bool never_ok = false;             // no item may be reported whole
  std::optional<Bytes> bytes_if_ok;  // item 0's bytes when it is reported whole
};

std::vector<DamagedCopy> Truncations(const Bytes& archive, size_t step, bool never_ok,
                                     std::optional<Bytes> bytes_if_ok) {
  std::vector<DamagedCopy> copies;
  for (size_t length = 0; length < archive.size(); length += step) {
    copies.push_back({"cut at " + std::to_string(length),
                      Bytes(archive.begin(), archive.begin() + length), false, never_ok,
                      bytes_if_ok});
  }
  return copies;
}

// Each format: its class id, the samples the suite runs over, and what its damage looks like.

struct XzFormat {
  static const GUID& ClassId() { return kClsidXzHandler; }
  static Sample Small(const fs::path&) {
    const Bytes data = testsupport::MakeTestData(50000, 9);
    return {Produce("xz -c", data), {data}};
  }
  // Many blocks, so that the threaded decoder is running when a callback stops the run.
  static Sample Large(const fs::path&, uint64_t seed) {
    const Bytes data = testsupport::MakeTestData(4 << 20, seed);
    return {Produce("xz -c -1 -T4 --block-size=256KiB", data), {data}};
  }
  static constexpr uint64_t kLargeSeeds[2] = {10, 11};
  // Bytes delivered before a stop in the first item stay below this.
  static uint64_t StopBytesBound(const Sample&) { return 2u << 20; }
  static constexpr uint64_t kReadFailsFrom = 300000;
  static constexpr size_t kResultsBeforeSecondProgress = 0;
  // Reads ask for whole buffers, past the end of a short input.
  static constexpr bool kRequestsStayInsideTheInput = false;
  static RunOptions DamageRunOptions() { return {}; }
  static std::vector<DamagedCopy> DamagedCopies(const fs::path&) {
    const Bytes data = testsupport::MakeTestData(20000, 8);
    const Bytes archive = Produce("xz -c -T2 --block-size=4000", data);
    std::vector<DamagedCopy> copies = Truncations(archive, 7, /*never_ok=*/true, std::nullopt);
    for (size_t offset = 12; offset < archive.size(); offset += 5) {
      Bytes damaged = archive;
      damaged[offset] ^= static_cast<uint8_t>(0x5A + offset);
      // Some changes leave the data intact (e.g. in the padding of a block header); those must
      // then decode to the original bytes.
      copies.push_back(
          {"byte " + std::to_string(offset), damaged, /*must_open=*/true, false, data});
    }
    return copies;
  }
};

struct GzipFormat {
  static const GUID& ClassId() { return kClsidGzipHandler; }
  static Sample Small(const fs::path&) {
    const Bytes data = testsupport::MakeTestData(50000, 29);
    return {Produce("gzip -c", data), {data}};
  }
  static Sample Large(const fs::path&, uint64_t seed) {
    const Bytes data = testsupport::MakeTestData(seed == 31 ? 3 << 20 : 4 << 20, seed);
    return {Produce(seed == 31 ? "gzip -c" : "pigz -c", data), {data}};
  }
  static constexpr uint64_t kLargeSeeds[2] = {30, 31};
  static uint64_t StopBytesBound(const Sample& sample) { return sample.items[0].size(); }
  static constexpr uint64_t kReadFailsFrom = 300000;
  static constexpr size_t kResultsBeforeSecondProgress = 0;
  static constexpr bool kRequestsStayInsideTheInput = false;
  static RunOptions DamageRunOptions() { return {}; }
  static std::vector<DamagedCopy> DamagedCopies(const fs::path&) {
    const Bytes data = testsupport::MakeTestData(20000, 28);
    const Bytes archive = Concat(
        {Produce("python3 " + testsupport::ShellQuote(ORV_GZIP_FIXTURES_SCRIPT) + " member 30",
                 data),
         Produce("pigz -c -b 32", data)});
    // A cut right after the first member leaves one whole member.
    std::vector<DamagedCopy> copies = Truncations(archive, 5, /*never_ok=*/false, data);
    for (size_t offset = 0; offset < archive.size(); offset += 3) {
      Bytes damaged = archive;
      damaged[offset] ^= static_cast<uint8_t>(0xA5 ^ offset);
      copies.push_back(
          {"byte " + std::to_string(offset), damaged, false, false, Concat({data, data})});
    }
    return copies;
  }
};

struct ZipFormat {
  static const GUID& ClassId() { return kClsidZipHandler; }
  // Entries stored/a.txt, deflated/a.txt, bzip2/a.txt and lzma/a.txt, made by python's zipfile.
  static Sample Methods(const fs::path& dir, const std::string& kind = "methods") {
    fs::create_directories(dir / "in");
    const Bytes text = testsupport::MakeTestData(150000, 5);
    testsupport::WriteFileBytes(dir / "in" / "a.txt", text);
    const fs::path output = dir / (kind + ".zip");
    const std::string command = "python3 " + testsupport::ShellQuote(ORV_ZIP_FIXTURES_SCRIPT) +
                                " " + kind + " " + testsupport::ShellQuote(output.string()) + " " +
                                testsupport::ShellQuote((dir / "in").string());
    EXPECT_EQ(testsupport::RunCommand(command), 0) << command;
    return {testsupport::ReadFileBytes(output), std::vector<Bytes>(4, text)};
  }
  static Sample Small(const fs::path& dir) { return Methods(dir); }
  static Sample Large(const fs::path& dir, uint64_t) { return Methods(dir); }
  static constexpr uint64_t kLargeSeeds[1] = {0};
  static uint64_t StopBytesBound(const Sample& sample) { return sample.items[0].size(); }
  static constexpr uint64_t kReadFailsFrom = 0;
  // Progress is reported after an item's data and before its result.
  static constexpr size_t kResultsBeforeSecondProgress = 1;
  // Reads are bounded by the sizes of the file and of its records.
  static constexpr bool kRequestsStayInsideTheInput = true;
  // Damage may set an entry's encryption flag, so a password is at hand; every path is read.
  static RunOptions DamageRunOptions() {
    RunOptions options = moduletest::TestMode();
    options.password = std::u16string(u"guess");
    options.after_open = [](IInArchive* handler) {
      UInt32 count = 0;
      EXPECT_EQ(handler->GetNumberOfItems(&count), S_OK);
      for (UInt32 i = 0; i < count; ++i)
        EXPECT_EQ(testsupport::ReadProperty(handler, i, kpidPath).vt, VT_BSTR);
    };
    return options;
  }
  static size_t FindLast(const Bytes& bytes, const char* signature) {
    for (size_t i = bytes.size() - 4; i-- > 0;) {
      if (std::equal(signature, signature + 4, bytes.begin() + static_cast<ptrdiff_t>(i)))
        return i;
    }
    return SIZE_MAX;
  }
  static std::vector<DamagedCopy> DamagedCopies(const fs::path& dir) {
    std::vector<DamagedCopy> copies;
    for (const char* kind : {"methods", "zip64"}) {
      const Bytes base = Methods(dir / kind, kind).archive;
      for (DamagedCopy& cut : Truncations(base, 1 + base.size() / 97, false, std::nullopt))
        copies.push_back(std::move(cut));
      // The directory region is where the parser is: damage it densely.
      std::mt19937 rng(11);
      const size_t directory = FindLast(base, "PK\x01\x02") - 200;
      for (int round = 0; round < 150; ++round) {
        Bytes bytes = base;
        for (int k = 0; k < 4; ++k) {
          const size_t at = directory + rng() % (bytes.size() - directory);
          bytes[at] = static_cast<uint8_t>(rng());
        }
        copies.push_back({std::string(kind) + " directory round " + std::to_string(round), bytes,
                          false, false, std::nullopt});
      }
    }
    return copies;
  }
};

// The item calls that a failure is put on: the first, the second and the last item's.
std::vector<int> Occurrences(int item_count) {
  std::vector<int> occurrences = {1};
  if (item_count >= 2)
    occurrences.push_back(2);
  if (item_count > 2)
    occurrences.push_back(item_count);
  return occurrences;
}

template <typename Format>
class HandlerContractTest : public ::testing::Test {
 protected:
  RunResult Run(const Bytes& archive, const RunOptions& options = {}) {
    return moduletest::OpenAndExtract(module_, Format::ClassId(), archive, options);
  }

  testsupport::TempDir dir_;
  moduletest::LoadedModule module_;
};

using Formats = ::testing::Types<XzFormat, GzipFormat, ZipFormat>;

class FormatNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, XzFormat>)
      return "xz";
    if (std::is_same_v<T, GzipFormat>)
      return "gzip";
    return "zip";
  }
};

TYPED_TEST_SUITE(HandlerContractTest, Formats, FormatNames);

TYPED_TEST(HandlerContractTest, TestModeDecodesWithoutAStream) {
  const Sample sample = TypeParam::Small(this->dir_.path());
  RunResult run = this->Run(sample.archive, moduletest::TestMode());
  EXPECT_EQ(run.extract, S_OK);
  EXPECT_EQ(run.results, std::vector<int32_t>(sample.items.size(), kOpResultOk));
  const auto streams = run.callback->EventsOf(CallbackEvent::kGetStream);
  ASSERT_EQ(streams.size(), sample.items.size());
  for (const CallbackEvent& event : streams)
    EXPECT_EQ(event.value, kAskTest);
  const auto prepared = run.callback->EventsOf(CallbackEvent::kPrepareOperation);
  ASSERT_EQ(prepared.size(), sample.items.size());
  for (const CallbackEvent& event : prepared)
    EXPECT_EQ(event.value, kAskTest);
  for (uint32_t i = 0; i < sample.items.size(); ++i)
    EXPECT_EQ(run.callback->ItemTotal(i), 0u);
}

// A host that gives no stream skips the item: the data is decoded (so results are true) but not
// written; an index past the last item is refused before any callback.
TYPED_TEST(HandlerContractTest, SkippedItemsDecodeWithoutWriting) {
  const Sample sample = TypeParam::Small(this->dir_.path());
  RunOptions skip;
  skip.null_streams = true;
  RunResult run = this->Run(sample.archive, skip);
  ASSERT_EQ(run.extract, S_OK);
  EXPECT_EQ(run.results, std::vector<int32_t>(sample.items.size(), kOpResultOk));
  for (const CallbackEvent& event : run.callback->EventsOf(CallbackEvent::kPrepareOperation))
    EXPECT_EQ(event.value, kAskExtract);
  RunOptions past_the_end;
  past_the_end.indices = {static_cast<UInt32>(sample.items.size())};
  run = this->Run(sample.archive, past_the_end);
  EXPECT_EQ(run.extract, E_INVALIDARG);
  EXPECT_TRUE(run.callback->Events().empty());
}

TYPED_TEST(HandlerContractTest, ACallbackErrorStopsExtractAndIsReturned) {
  const Sample sample = TypeParam::Large(this->dir_.path(), TypeParam::kLargeSeeds[0]);
  const uint64_t item_bytes = sample.items[0].size();
  const auto item_count = static_cast<int>(sample.items.size());
  struct Case {
    std::string name;
    RunOptions options;
    HRESULT expected;
    size_t results_before_stop;
  };
  std::vector<Case> cases = {
      {"write fails mid-item", moduletest::WriteFailure(item_bytes / 4, E_ABORT), E_ABORT, 0},
      {"disk full mid-item",
       moduletest::WriteFailure(item_bytes / 30, static_cast<HRESULT>(0x80070070)),
       static_cast<HRESULT>(0x80070070), 0},
      {"short writes then abort",
       [&] {
         RunOptions options = moduletest::WriteFailure(item_bytes / 40, E_ABORT);
         options.stream_options.max_write = 1000;
         return options;
       }(),
       E_ABORT, 0},
      {"SetTotal refused", moduletest::CallbackFailure(CallbackEvent::kSetTotal, 1, E_ABORT),
       E_ABORT, 0},
      {"progress refused", moduletest::CallbackFailure(CallbackEvent::kSetCompleted, 2, E_ABORT),
       E_ABORT, TypeParam::kResultsBeforeSecondProgress},
  };
  for (int occurrence : Occurrences(item_count)) {
    const std::string at = " at item " + std::to_string(occurrence);
    const auto before = static_cast<size_t>(occurrence - 1);
    cases.push_back(
        {"GetStream fails" + at,
         moduletest::CallbackFailure(CallbackEvent::kGetStream, occurrence, E_OUTOFMEMORY),
         E_OUTOFMEMORY, before});
    cases.push_back(
        {"PrepareOperation fails" + at,
         moduletest::CallbackFailure(CallbackEvent::kPrepareOperation, occurrence, E_OUTOFMEMORY),
         E_OUTOFMEMORY, before});
    cases.push_back(
        {"SetOperationResult fails" + at,
         moduletest::CallbackFailure(CallbackEvent::kSetOperationResult, occurrence, E_FAIL),
         E_FAIL, before + 1});
  }
  RunOptions read_fails;
  read_fails.fail_reads_from = TypeParam::kReadFailsFrom;
  read_fails.read_error = static_cast<HRESULT>(0x8007001E);  // ERROR_READ_FAULT
  cases.push_back({"the archive's Read fails", read_fails, read_fails.read_error, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = this->Run(sample.archive, c.options);
    EXPECT_EQ(run.extract, c.expected);
    EXPECT_EQ(run.results.size(), c.results_before_stop);
    // The result set before the failing SetOperationResult is the item's own.
    for (int32_t result : run.results)
      EXPECT_EQ(result, kOpResultOk);
    if (c.results_before_stop == 0) {
      EXPECT_LT(run.bytes.size(), TypeParam::StopBytesBound(sample));
    } else {
      EXPECT_LE(run.bytes.size(), item_bytes);
    }
  }
}

TYPED_TEST(HandlerContractTest, AnExceptionFromACallbackPassesThrough) {
  for (uint64_t seed : TypeParam::kLargeSeeds) {
    const Sample sample = TypeParam::Large(this->dir_.path() / std::to_string(seed), seed);
    const auto item_count = static_cast<int>(sample.items.size());
    ComPtr<IInArchive> handler = this->module_.Handler(TypeParam::ClassId());
    ComPtr<testsupport::MemoryInStream> stream(new testsupport::MemoryInStream(sample.archive));
    ASSERT_EQ(handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr), S_OK);
    struct Case {
      CallbackEvent::Kind kind;
      int occurrence;
    };
    std::vector<Case> cases = {{CallbackEvent::kSetTotal, 1},
                               {CallbackEvent::kSetCompleted, 1},
                               {CallbackEvent::kSetCompleted, 2}};
    for (int occurrence : Occurrences(item_count)) {
      cases.push_back({CallbackEvent::kGetStream, occurrence});
      cases.push_back({CallbackEvent::kPrepareOperation, occurrence});
      cases.push_back({CallbackEvent::kSetOperationResult, occurrence});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "event " << c.kind << " #" << c.occurrence);
      ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
      callback->failure =
          RecordingExtractCallback::Failure{c.kind, c.occurrence, E_FAIL, /*throw_instead=*/true};
      EXPECT_THROW(handler->Extract(nullptr, UINT32_MAX, 0, callback.Get()),
                   testsupport::CallbackException);
      // Nothing of the run holds the callback any more.
      EXPECT_EQ(callback->RefCount(), 1u);
    }
    // The handler still works afterwards.
    ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
    EXPECT_EQ(handler->Extract(nullptr, UINT32_MAX, 0, callback.Get()), S_OK);
    for (uint32_t i = 0; i < sample.items.size(); ++i)
      EXPECT_TRUE(callback->ItemBytes(i) == sample.items[i]) << i;
  }
}

// Truncated copies and damaged bytes end in a result for every item, never a crash or a hang
// (run under ASan for reads outside buffers and leaks).
TYPED_TEST(HandlerContractTest, DamagedCopiesNeverCrash) {
  const RunOptions options = TypeParam::DamageRunOptions();
  for (const DamagedCopy& copy : TypeParam::DamagedCopies(this->dir_.path())) {
    SCOPED_TRACE(copy.what);
    RunResult run = this->Run(copy.bytes, options);
    if (run.open != S_OK) {
      EXPECT_FALSE(copy.must_open);
      continue;
    }
    EXPECT_EQ(run.extract, S_OK);
    ASSERT_EQ(run.results.size(), run.items);
    if (TypeParam::kRequestsStayInsideTheInput) {
      EXPECT_LE(run.stream->FurthestRequestedEnd(), copy.bytes.size());
    }
    for (int32_t result : run.results) {
      if (copy.never_ok) {
        EXPECT_NE(result, kOpResultOk);
      }
    }
    if (copy.bytes_if_ok && !run.results.empty() && run.results[0] == kOpResultOk) {
      EXPECT_TRUE(run.bytes == *copy.bytes_if_ok);
    }
  }
}

}  // namespace
