// The file and folder runs against the scripted fake handler, for what no real archive
// produces: odd property types, failing GetProperty, operation results 9 and -1, test mode.
// These tests run with the fake 7z.dll first in the loader's search order.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

using Orv7ZiplibIntf::CompressionTypeZip;

class FakeHandlerRunTest : public RunTest {
 protected:
  // Runs the file run over `script` with the output file out/x.bin.
  Outcome FileRun(const std::string& script) {
    testsupport::WriteFileText(temp_ / "script.fake", script);
    std::basic_string<WCHAR> output = Wide(out_ / "x.bin");
    return Capture([&] {
      return Orv7ZiplibIntf::UncompressUsing7ZToFile(Wide(temp_ / "script.fake").c_str(),
                                                     CompressionTypeZip, output.data());
    });
  }

  Outcome FolderRun(const std::string& script) {
    testsupport::WriteFileText(temp_ / "script.fake", script);
    std::basic_string<WCHAR> folder = Wide(out_);
    return Capture([&] {
      return Orv7ZiplibIntf::UncompressUsing7ZToFolder(Wide(temp_ / "script.fake").c_str(),
                                                       CompressionTypeZip, folder.data());
    });
  }

  std::map<std::string, std::string> Tree() {
    return fs::exists(out_) ? ReadTree(out_) : std::map<std::string, std::string>();
  }

  const fs::path out_ = temp_ / "out";
};

TEST_F(FakeHandlerRunTest, FailedItemsFailTheRunAndKeepTheirFiles) {
  struct Case {
    const char* script;
    const char* printed;
  };
  const Case cases[] = {
      {"item path=bstr:a.txt data=partial result=9\nitem path=bstr:b.txt data=b\n",
       "  :  Error #9"},
      {"item path=bstr:a.txt data=partial result=-1\nitem path=bstr:b.txt data=b\n",
       "  :  Error #4294967295"},
      {"item path=bstr:a.txt data=partial result=5\nitem path=bstr:b.txt data=b\n",
       "  :  Error : Unexpected end of data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome outcome = FolderRun(c.script);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, c.printed);
    EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{"a.txt", "partial"}, {"b.txt", "b"}}));
  }
  // Extract failing after every item was fine fails the run too, and the files stay.
  const Outcome outcome = FolderRun("extract 0x80004005\nitem path=bstr:c.txt data=c\n");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(Tree().at("c.txt"), "c");
}

TEST_F(FakeHandlerRunTest, PropertiesOfUnusableTypesOrFailing) {
  const char* scripts[] = {
      "item path=ui4:7 data=x\n",
      "item path=fail:0x80070005 data=x\n",
      "item path=bstr:a.txt attrib=bstr:x data=x\n",
      "item path=bstr:a.txt attrib=fail:0x80004001 data=x\n",
      "item path=bstr:a.txt isdir=ui4:1 data=x\n",
      "item path=bstr:a.txt mtime=ui8:5 data=x\n",
      "item path=bstr:a.txt size=fail:0x8007000E data=x\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const Outcome outcome = FolderRun(script);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, "");
    EXPECT_TRUE(Tree().empty());
  }
}

TEST_F(FakeHandlerRunTest, SizeTypes) {
  for (const char* size : {"empty", "ui1:1", "ui2:1", "ui4:1", "ui8:1"}) {
    SCOPED_TRACE(size);
    const Outcome outcome =
        FolderRun(std::string("item path=bstr:s.txt data=s size=") + size + "\n");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(Tree().at("s.txt"), "s");
  }
  // A signed size cannot be used: the callback throws, and the exception reaches the host
  // after the run has let go of everything (the fixture checks the working directory and the
  // open files).
  testsupport::WriteFileText(temp_ / "script.fake", "item path=bstr:t.txt size=i8:1 data=t\n");
  std::basic_string<WCHAR> output = Wide(out_ / "x.bin");
  try {
    Orv7ZiplibIntf::UncompressUsing7ZToFile(Wide(temp_ / "script.fake").c_str(), CompressionTypeZip,
                                            output.data());
    ADD_FAILURE() << "no exception";
  } catch (int code) {
    EXPECT_EQ(code, 151199);
  }
  EXPECT_FALSE(fs::exists(out_ / "t.txt"));
}

TEST_F(FakeHandlerRunTest, ItemWithoutAPath) {
  // The file run writes it at the output file's path, creating its folder.
  Outcome outcome = FileRun("item data=payload\n");
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{"x.bin", "payload"}}));
  // The folder run has no name for it.
  fs::remove_all(out_);
  outcome = FolderRun("item data=payload\n");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_TRUE(Tree().empty());
  // A null text from the handler is an empty name, which names the folder itself.
  outcome = FolderRun("item path=nullbstr data=payload\n");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "Error: Can not open output file" + out_.string() + "\\");
}

TEST_F(FakeHandlerRunTest, TimeAndAttributesAreApplied) {
  // 2021-03-04 05:06:07 UTC as a FILETIME.
  const Outcome outcome = FolderRun(
      "item path=bstr:dated.txt data=d mtime=filetime:132593079670000000 attrib=ui4:0x21\n"
      "item path=bstr:dir isdir=bool:1 attrib=ui4:0x10\n");
  EXPECT_EQ(outcome.result, 0);
  struct stat status;
  ASSERT_EQ(stat((out_ / "dated.txt").string().c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1614834367);
  EXPECT_EQ(status.st_mode & 0222, 0u);  // read-only
  EXPECT_TRUE(fs::is_directory(out_ / "dir"));
}

TEST_F(FakeHandlerRunTest, TestAndSkipModesWriteNothing) {
  const Outcome outcome =
      FolderRun("item path=bstr:t.txt ask=1 data=t\nitem path=bstr:s.txt ask=2 data=s\n");
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "Testing     Skipping    ");
  EXPECT_TRUE(Tree().empty());
}

TEST_F(FakeHandlerRunTest, PathsArePrintedInTheConsoleCodePage) {
  // The C locale's character set is ASCII: the accented letter prints as '_'.
  const Outcome outcome = FolderRun("item path=bstr:../caf%C3%A9.txt data=x\n");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "Error: Can not open output file" + out_.string() + "\\../caf_.txt");
}

}  // namespace
}  // namespace fileruns
