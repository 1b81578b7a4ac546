// ArchiveLibrary: loading the real archive module by name, CreateObject, unloading.
#include "binding/ArchiveLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "LoadedModules.h"
#include "common/ComPtr.h"

namespace {

using bindingtest::IsLoaded;
using bindingtest::ModuleFileOf;

TEST(ArchiveLibraryTest, StartsEmptyAndUnloadsNothing) {
  ArchiveLibrary library;
  EXPECT_EQ(library.Handle(), nullptr);
  EXPECT_EQ(library.GetCreateObject(), nullptr);
  EXPECT_TRUE(library.Unload());
}

TEST(ArchiveLibraryTest, MissingLibraryFailsToLoad) {
  ArchiveLibrary library;
  EXPECT_FALSE(library.Load(OLESTR("no-such-archive-library.dll")));
  EXPECT_EQ(library.Handle(), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

TEST(ArchiveLibraryTest, LoadsTheModuleAndUnloadsIt) {
  std::string path;
  {
    ArchiveLibrary library;
    ASSERT_TRUE(library.Load(kArchiveLibraryName));
    ASSERT_NE(library.Handle(), nullptr);
    CreateObjectFunc create_object = library.GetCreateObject();
    ASSERT_NE(create_object, nullptr);
    path = ModuleFileOf(reinterpret_cast<void*>(create_object));
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(IsLoaded(path));

    // Loading again first gives up the held load, so one load is held afterwards.
    ASSERT_TRUE(library.Load(kArchiveLibraryName));
    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(library.Handle(), nullptr);
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_TRUE(library.Unload());

    ASSERT_TRUE(library.Load(kArchiveLibraryName));
    EXPECT_TRUE(IsLoaded(path));
  }
  // Destruction unloads.
  EXPECT_FALSE(IsLoaded(path));
}

TEST(ArchiveLibraryTest, CreatesHandlersOfTheMemoryFormats) {
  ArchiveLibrary library;
  ASSERT_TRUE(library.Load(kArchiveLibraryName));
  CreateObjectFunc create_object = library.GetCreateObject();
  ASSERT_NE(create_object, nullptr);
  for (int type : {1, 3}) {
    const GUID* class_id = HandlerClassIdFor(type);
    ASSERT_NE(class_id, nullptr) << type;
    ComPtr<IInArchive> handler;
    EXPECT_EQ(create_object(class_id, &kIidInArchive, handler.PutVoid()), S_OK) << type;
    EXPECT_TRUE(handler) << type;
  }
}

TEST(ArchiveLibraryTest, ClassIdsOfTheFormats) {
  EXPECT_TRUE(*HandlerClassIdFor(1) == kClsidXzHandler);
  EXPECT_TRUE(*HandlerClassIdFor(2) == kClsidZipHandler);
  EXPECT_TRUE(*HandlerClassIdFor(3) == kClsidGzipHandler);
  // {23170F69-40C1-278A-1000-000110EF0000}: the bytes of the gzip handler's id.
  const GUID gzip = {0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0xEF, 0x00, 0x00}};
  EXPECT_TRUE(*HandlerClassIdFor(3) == gzip);
  for (int type : {0, 4, -1, 100})
    EXPECT_EQ(HandlerClassIdFor(type), nullptr) << type;
}

}  // namespace
