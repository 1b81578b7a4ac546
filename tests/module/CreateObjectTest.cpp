// Tests of 7z.dll as a host sees it: loaded by name, CreateObject, and its export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "module/support/ModuleLoader.h"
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
  struct Case {
    const GUID* class_id;
    const GUID* interface_id;
  };
  const Case cases[] = {{&kClsidXzHandler, &kIidInArchive},
                        {&kClsidGzipHandler, &kIidInArchive},
                        {&kClsidXzHandler, &kIidUnknown},
                        {&kClsidZipHandler, &kIidInArchive}};
  for (const Case& c : cases) {
    void* object = nullptr;
    ASSERT_EQ(module.CreateObjectEntry()(c.class_id, c.interface_id, &object), S_OK);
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
