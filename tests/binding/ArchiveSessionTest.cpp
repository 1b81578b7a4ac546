// ArchiveSession against the real archive module: the step that each failure reports, what the
// session holds, and that it lets go of the input and the handler before unloading the library.
#include "binding/ArchiveSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LoadedModules.h"
#include "common/ComPtr.h"
#include "support/MemoryInStream.h"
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
ComPtr<testsupport::MemoryInStream> WatchedStream(std::vector<uint8_t> bytes,
                                                  const std::string& module_path, bool* destroyed,
                                                  bool* module_loaded_then) {
  ComPtr<testsupport::MemoryInStream> stream(new testsupport::MemoryInStream(std::move(bytes)));
  stream->OnDestroy([=] {
    *destroyed = true;
    *module_loaded_then = IsLoaded(module_path);
  });
  return stream;
}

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
      ComPtr<testsupport::MemoryInStream> input =
          WatchedStream(archive, path, &input_destroyed, &module_loaded_then);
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
        ComPtr<testsupport::MemoryInStream> input =
            WatchedStream(c.input, path, &destroyed, &module_loaded_then);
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
