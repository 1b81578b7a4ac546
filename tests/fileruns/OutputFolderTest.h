// OutputFolderTest: the fixture of the cases that attack a folder run's output folder.
#ifndef TESTS_FILERUNS_OUTPUTFOLDERTEST_H_
#define TESTS_FILERUNS_OUTPUTFOLDERTEST_H_

#include <vector>

#include "FileRunTestSupport.h"

namespace fileruns {

// A RunTest with an output folder `out_` and a folder `outside_` beside it that no run may
// touch, both made before the test, for the cases that attack the output folder.
class OutputFolderTest : public RunTest {
 protected:
  void SetUp() override;
  // A folder run into `out_` of a zip made of `entries`.
  Outcome ExtractInto(const std::vector<ZipEntry>& entries);

  const fs::path out_ = temp_ / "out";
  const fs::path outside_ = temp_ / "outside";
};

}  // namespace fileruns

#endif  // TESTS_FILERUNS_OUTPUTFOLDERTEST_H_
