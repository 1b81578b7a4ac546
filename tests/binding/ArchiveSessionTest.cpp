// ArchiveSession against the real archive module: the step that each failure reports, what the
// session holds, and that it lets go of the input and the handler before unloading the library.
#include "binding/ArchiveSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LoadedModules.h"
#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "streams/MemoryBlock.h"
#include "support/TestSupport.h"

namespace {

using bindingtest::IsLoaded;
using bindingtest::ModuleFileOf;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// The file of the archive module that a run loads, as the system reports it.
std::string ArchiveModulePath() {
  ArchiveLibrary library;
  if (!library.Load(kArchiveLibraryName))
    return {};
  return ModuleFileOf(reinterpret_cast<void*>(library.GetCreateObject()));
}

// `text` compressed by the gzip tool.
std::vector<uint8_t> Gzip(const std::string& text) {
  TempDir dir;
  WriteFileBytes(dir / "in", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string command = "gzip -c -6 < " + ShellQuote((dir / "in").string()) + " > " +
                              ShellQuote((dir / "out").string());
  EXPECT_EQ(RunCommand(command), 0) << command;
  return ReadFileBytes(dir / "out");
}

// An input stream over bytes that records, when it is destroyed, whether the archive module was
// still loaded then.
class WatchedStream final : public ComObject<IInStream> {
 public:
  WatchedStream(std::vector<uint8_t> bytes, std::string module_path, bool* destroyed,
                bool* module_loaded_then)
      : bytes_(std::move(bytes)),
        module_path_(std::move(module_path)),
        destroyed_(destroyed),
        module_loaded_then_(module_loaded_then) {
    block_.data = bytes_.data();
    block_.size = static_cast<uint32_t>(bytes_.size());
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == kIidUnknown || iid == kIidInStream) {
      *object = static_cast<IInStream*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processed) override {
    UInt32 count = 0;
    const bool ok = block_.ReadBytes(data, size, &count);
    if (processed != nullptr)
      *processed = count;
    return ok ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 origin, UInt64* position) override {
    UInt64 moved_to = 0;
    if (!block_.MovePosition(offset, origin, &moved_to))
      return E_FAIL;
    if (position != nullptr)
      *position = moved_to;
    return S_OK;
  }

 private:
  ~WatchedStream() override {
    *destroyed_ = true;
    *module_loaded_then_ = IsLoaded(module_path_);
  }
  std::vector<uint8_t> bytes_;
  MemoryBlock block_;
  std::string module_path_;
  bool* destroyed_;
  bool* module_loaded_then_;
};

TEST(ArchiveSessionTest, OpensAnArchiveAndHoldsItsHandlerUntilDestroyed) {
  const std::string path = ArchiveModulePath();
  ASSERT_FALSE(path.empty());
  const std::vector<uint8_t> archive = Gzip("the payload");
  bool input_destroyed = false;
  bool module_loaded_then = false;
  {
    ArchiveSession session;
    EXPECT_EQ(session.Handler(), nullptr);
    {
      ComPtr<WatchedStream> input(
          new WatchedStream(archive, path, &input_destroyed, &module_loaded_then));
      ASSERT_EQ(session.Open(kClsidGzipHandler, input.Get()), SessionFailure::kNone);
    }
    ASSERT_NE(session.Handler(), nullptr);
    EXPECT_TRUE(IsLoaded(path));
    // The caller's reference is gone: the session's keeps the input readable.
    UInt32 items = 0;
    EXPECT_EQ(session.Handler()->GetNumberOfItems(&items), S_OK);
    EXPECT_EQ(items, 1u);
  }
  EXPECT_FALSE(IsLoaded(path));
}

TEST(ArchiveSessionTest, ReleasesTheInputBeforeUnloadingTheLibrary) {
  const std::string path = ArchiveModulePath();
  ASSERT_FALSE(path.empty());
  struct Case {
    std::vector<uint8_t> input;
    GUID class_id;
    SessionFailure expected;
  };
  const GUID kNoSuchClass = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Case cases[] = {
      {Gzip("opened"), kClsidGzipHandler, SessionFailure::kNone},
      {Gzip("gzip given to the xz handler"), kClsidXzHandler, SessionFailure::kOpenArchive},
      {Gzip("no handler for it"), kNoSuchClass, SessionFailure::kCreateHandler},
  };
  for (const Case& c : cases) {
    const int expected = static_cast<int>(c.expected);
    bool destroyed = false;
    bool module_loaded_then = false;
    {
      ArchiveSession session;
      {
        ComPtr<WatchedStream> input(
            new WatchedStream(c.input, path, &destroyed, &module_loaded_then));
        EXPECT_EQ(session.Open(c.class_id, input.Get()), c.expected) << expected;
      }
      // Held by the session (and perhaps by the handler), whatever step failed.
      EXPECT_FALSE(destroyed) << expected;
      EXPECT_EQ(session.Handler() != nullptr, c.expected != SessionFailure::kCreateHandler)
          << expected;
    }
    EXPECT_TRUE(destroyed) << expected;
    EXPECT_TRUE(module_loaded_then) << expected;
    EXPECT_FALSE(IsLoaded(path)) << expected;
  }
}

}  // namespace
