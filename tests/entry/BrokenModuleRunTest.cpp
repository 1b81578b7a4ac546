// The in-memory run when the archive library loads but cannot serve it; LD_LIBRARY_PATH points
// at a folder whose 7z.dll is one of the broken stand-ins (BrokenModule.cpp).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "MemoryRunTestUtil.h"

namespace {

TEST(BrokenModuleRunTest, TheRunFailsWithTheReasonAndLeavesOutUntouched) {
  // The test keeps its own load, so that the module's counter outlives each run's unload.
  void* module = dlopen("7z.dll", RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto live_objects = reinterpret_cast<int (*)()>(dlsym(module, "BrokenModuleLiveObjects"));
  ASSERT_NE(live_objects, nullptr) << "not a broken stand-in";
  const bool has_entry = dlsym(module, "CreateObject") != nullptr;

  for (int type : {1, 3}) {
    const entrytest::RunOutcome outcome = entrytest::RunBuffer(entrytest::Bytes("anything"), type);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed,
              has_entry ? "Error: Can not get class object" : "Error: Can not get CreateObject");
    EXPECT_TRUE(outcome.out_untouched);
    EXPECT_EQ(live_objects(), 0) << "the object left in the out variable was not released";
  }
  dlclose(module);
}

}  // namespace
