// OutputFolderTest: the output folder and the folder beside it, and the run into it.
#include "OutputFolderTest.h"

#include "Orv7ZipIntf.h"

namespace fileruns {

void OutputFolderTest::SetUp() {
  RunTest::SetUp();
  fs::create_directories(out_);
  fs::create_directories(outside_);
}

Outcome OutputFolderTest::ExtractInto(const std::vector<ZipEntry>& entries) {
  const fs::path zip = temp_ / "attack.zip";
  MakeZip(zip, entries);
  std::basic_string<WCHAR> folder = Wide(out_);
  return Capture([&] {
    return Orv7ZiplibIntf::UncompressUsing7ZToFolder(
        Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data());
  });
}

}  // namespace fileruns
