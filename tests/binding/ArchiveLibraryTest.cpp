// ArchiveLibrary: loading the real archive module by name, CreateObject, unloading.
#include "binding/ArchiveLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "LoadedModules.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveFormats.h"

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

TEST(ArchiveLibraryTest, CreatesTheHandlerOfEveryFormat) {
  ArchiveLibrary library;
  ASSERT_TRUE(library.Load(kArchiveLibraryName));
  CreateObjectFunc create_object = library.GetCreateObject();
  ASSERT_NE(create_object, nullptr);
  for (const ArchiveFormat& format : kArchiveFormats) {
    ComPtr<IInArchive> handler;
    EXPECT_EQ(create_object(&format.class_id, &kIidInArchive, handler.PutVoid()), S_OK)
        << format.name;
    EXPECT_TRUE(handler) << format.name;
  }
}

}  // namespace
