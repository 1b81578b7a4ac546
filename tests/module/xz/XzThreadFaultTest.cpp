// The xz decoder where threads cannot be started or memory is short: liblzma's threaded decoder
// then fails, and the decoder must finish the file on one thread with the same bytes, none
// twice. Thread starts fail here as they do under a process or container thread limit: this
// program's pthread_create (found before the C library's by every library in the process,
// liblzma's threads and std::thread alike) refuses the starts that the test names with EAGAIN.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "common/ComPtr.h"
#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "module/support/ArchiveRun.h"
#include "support/CollectingOutStream.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"
#include "support/TestSupport.h"
#include "system/EngineOptions.h"
#include "xz/XzFileDecoder.h"

namespace {

std::atomic<unsigned> g_starts{0};
// The starts to refuse, numbered from 1; set while no thread starts.
std::set<unsigned>* g_refused = nullptr;
bool g_refuse_all = false;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*body)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const unsigned start = ++g_starts;
  if (g_refuse_all || (g_refused != nullptr && g_refused->count(start) > 0))
    return EAGAIN;
  return real(thread, attributes, body, argument);
}

namespace {

struct Decoded {
  HRESULT result = E_FAIL;
  Int32 op_result = -1;
  std::vector<uint8_t> bytes;
};

Decoded Decode(const std::vector<uint8_t>& file, const orvmodule::EngineOptions& options) {
  ComPtr<IInStream> stream(new testsupport::MemoryInStream(file));
  ComPtr<testsupport::CollectingOutStream> out(new testsupport::CollectingOutStream());
  ComPtr<testsupport::RecordingExtractCallback> callback(new testsupport::RecordingExtractCallback);
  orvmodule::InStreamReader reader(stream.Get());
  orvmodule::ItemWriter writer(out.Get(), callback.Get());
  Decoded decoded;
  decoded.result = orvmodule::xz::DecodeXzFile(reader, writer, options, &decoded.op_result);
  decoded.bytes = out->Bytes();
  return decoded;
}

class XzThreadFaultTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_refused = nullptr;
    g_refuse_all = false;
  }
};

TEST_F(XzThreadFaultTest, ThreadsThatCannotStartLeaveOneThreadToFinish) {
  // Two streams of many blocks each, as xz -T writes them.
  const std::vector<uint8_t> first = testsupport::MakeTestData(3 << 20, 1);
  const std::vector<uint8_t> second = testsupport::MakeTestData(2 << 20, 2);
  const std::vector<uint8_t> file =
      moduletest::Concat({moduletest::Produce("xz -T4 --block-size=128KiB -c", first),
                          moduletest::Produce("xz -T4 --block-size=64KiB -c", second)});
  const std::vector<uint8_t> expected = moduletest::Concat({first, second});
  orvmodule::EngineOptions options;
  options.workers = 6;
  struct Case {
    const char* name;
    std::set<unsigned> refused;
    bool all = false;
  };
  const Case cases[] = {{"none", {}},
                        {"first", {1}},
                        {"second", {2}},
                        {"fifth", {5}},
                        {"second and seventh", {2, 7}},
                        {"every", {}, true}};
  for (const Case& c : cases) {
    std::set<unsigned> refused = c.refused;
    g_starts = 0;
    g_refused = &refused;
    g_refuse_all = c.all;
    const Decoded decoded = Decode(file, options);
    g_refused = nullptr;
    g_refuse_all = false;
    EXPECT_EQ(decoded.result, S_OK) << c.name;
    EXPECT_EQ(decoded.op_result, kOpResultOk) << c.name;
    EXPECT_TRUE(decoded.bytes == expected) << c.name << ": " << decoded.bytes.size() << " bytes";
    // liblzma started threads (and so met the refusals) at all.
    EXPECT_GE(g_starts.load(), c.refused.empty() ? 1u : *c.refused.rbegin()) << c.name;
  }
}

TEST_F(XzThreadFaultTest, ABudgetBelowOneBlockDecodesOnOneThread) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(2 << 20, 3);
  const std::vector<uint8_t> file = moduletest::Produce("xz -T4 --block-size=512KiB -c", data);
  orvmodule::EngineOptions options;
  options.workers = 6;
  options.memory_budget_bytes = 256 << 10;  // less than one block's buffers
  g_starts = 0;
  const Decoded decoded = Decode(file, options);
  EXPECT_EQ(decoded.result, S_OK);
  EXPECT_EQ(decoded.op_result, kOpResultOk);
  EXPECT_TRUE(decoded.bytes == data);
  EXPECT_EQ(g_starts.load(), 0u);  // liblzma's one-thread mode starts none
}

}  // namespace
