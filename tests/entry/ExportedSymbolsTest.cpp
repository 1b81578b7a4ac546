// The shared library exports its public functions and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The defined dynamic symbols of the library at `path`, by name.
std::set<std::string> ExportedSymbols(const std::string& path) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + path + "'";
  // The deleter is pclose, so each return path closes the pipe and waits for nm to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return names;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line counts only if it splits into three fields, address, type and name; a blank line or a
    // shorter one adds nothing.
    if (fields >> address >> type >> name)
      names.insert(name);
  }
  return names;
}

TEST(ExportedSymbolsTest, OnlyThePublicFunctionsAreExported) {
  // Names are spelled as nm prints them, mangled, so changing a parameter type of a C++ function
  // here changes its symbol and fails the test.
  const std::set<std::string> allowed = {
      "_ZN14Orv7ZiplibIntf25UncompressUsing7ZToBufferEPvjNS_15CompressionTypeERS0_Rj",
      "_ZN14Orv7ZiplibIntf23UncompressUsing7ZToFileEPKDsNS_15CompressionTypeEPDs",
      "_ZN14Orv7ZiplibIntf25UncompressUsing7ZToFolderEPKDsNS_15CompressionTypeEPDs",
      "_Z12UncompressXZPKDsPDs",
      "_ZN14Orv7ZiplibIntf22FreeUncompressedBufferEPv",
      "OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf",
  };
  const std::set<std::string> exported = ExportedSymbols(ORV_LIBRARY_PATH);
  ASSERT_FALSE(exported.empty()) << "nm found nothing in " << ORV_LIBRARY_PATH;
  // The two loops check opposite directions: this one reports a symbol that leaked out, the next a
  // public function that is no longer exported.
  for (const std::string& name : exported)
    EXPECT_TRUE(allowed.count(name) != 0) << name;
  for (const std::string& name : allowed)
    EXPECT_TRUE(exported.count(name) != 0) << name;
}

}  // namespace
