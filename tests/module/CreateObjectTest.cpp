// Tests of 7z.dll as a host sees it: loaded by name, CreateObject for every format of the format
// table, and its export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "interfaces/ArchiveFormats.h"
#include "module/support/ArchiveRun.h"
#include "module/support/ModuleLoader.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

using moduletest::LoadedModule;

// COM's answer for a class that a module does not implement, as Windows numbers it.
constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111);
static_assert(CLASS_E_CLASSNOTAVAILABLE == kClassNotAvailable);

TEST(CreateObjectTest, UnknownClassAndInterfaceAreRefused) {
  LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  void* object = reinterpret_cast<void*>(1);
  const GUID unknown_class = MakeHandlerClassId(0x77);
  EXPECT_EQ(module.CreateObjectEntry()(&unknown_class, &kIidInArchive, &object),
            kClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(module.CreateObjectEntry()(&kClsidXzHandler, &kIidInStream, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(module.CreateObjectEntry()(&kClsidXzHandler, &kIidInArchive, nullptr), E_POINTER);
}

TEST(CreateObjectTest, TheHandlersOfEveryFormatAreCreated) {
  LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  for (const ArchiveFormat& format : kArchiveFormats) {
    for (const GUID* interface_id : {&kIidInArchive, &kIidUnknown}) {
      void* object = nullptr;
      ASSERT_EQ(module.CreateObjectEntry()(&format.class_id, interface_id, &object), S_OK)
          << format.name;
      ASSERT_NE(object, nullptr);
      auto* handler = static_cast<IInArchive*>(object);
      // The caller holds the only reference.
      EXPECT_EQ(handler->AddRef(), 2u);
      EXPECT_EQ(handler->Release(), 1u);
      UInt32 items = 7;
      EXPECT_EQ(handler->GetNumberOfItems(&items), S_OK);
      EXPECT_EQ(items, 0u);
      EXPECT_EQ(handler->Release(), 0u);
    }
  }
}

// Each sample archive of the repository (samples/, made by xz, gzip and zip) is detected by its
// first bytes, opens with its format's handler and decodes; a single-item format gives one item
// without a path, the others items with paths. Every format of the table has a sample.
TEST(CreateObjectTest, EachFormatsSampleOpensWithItsHandlerAsTheTableSays) {
  LoadedModule module;
  ASSERT_TRUE(module.Loaded());
  const std::filesystem::path samples = testsupport::FixturesDir() / ".." / ".." / "samples";
  std::set<std::string_view> seen;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(samples)) {
    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(entry.path());
    const ArchiveFormat* format = DetectFormat(bytes);
    if (format == nullptr)
      continue;  // the samples' plain text
    seen.insert(format->name);
    moduletest::RunOptions options;
    std::vector<VARTYPE> path_types;
    options.after_open = [&path_types](IInArchive* handler) {
      UInt32 items = 0;
      ASSERT_EQ(handler->GetNumberOfItems(&items), S_OK);
      for (UInt32 i = 0; i < items; ++i)
        path_types.push_back(testsupport::ReadProperty(handler, i, kpidPath).vt);
    };
    const moduletest::RunResult run =
        moduletest::OpenAndExtract(module, format->class_id, bytes, options);
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(run.open, S_OK) << name;
    EXPECT_EQ(run.extract, S_OK) << name;
    EXPECT_EQ(run.results, std::vector<int32_t>(run.items, kOpResultOk)) << name;
    const std::vector<VARTYPE> expected(run.items, format->single_item ? VT_EMPTY : VT_BSTR);
    EXPECT_EQ(path_types, expected) << name;
    if (format->single_item)
      EXPECT_EQ(run.items, 1u) << name;
    else
      EXPECT_GE(run.items, 1u) << name;
  }
  for (const ArchiveFormat& format : kArchiveFormats)
    EXPECT_TRUE(seen.count(format.name) == 1) << "no sample of " << format.name;
}

// The export table lists CreateObject and nothing else (the decoders and the C++ runtime that
// are linked in stay hidden).
TEST(CreateObjectTest, ExportsOnlyCreateObject) {
  testsupport::TempDir dir;
  const std::string list = (dir / "exports.txt").string();
  ASSERT_EQ(
      testsupport::RunCommand("nm -D --defined-only " + testsupport::ShellQuote(ORV_MODULE_PATH) +
                              " > " + testsupport::ShellQuote(list)),
      0);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(list.c_str(), "r"), &std::fclose);
  ASSERT_TRUE(file);
  std::vector<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof(line), file.get()) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    const size_t space = text.rfind(' ');
    const std::string type = text.substr(space == std::string::npos ? 0 : space - 1, 1);
    const std::string name = text.substr(space == std::string::npos ? 0 : space + 1);
    // Version-node symbols (type A) are the map's own names, not exported code or data.
    if (type == "A")
      continue;
    names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"CreateObject"});
}

}  // namespace
