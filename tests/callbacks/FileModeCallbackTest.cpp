// ExtractCallback's file mode called directly, with an in-process handler that records which
// properties it is asked for: the order of the reads, the ask modes, the folder and file steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "callbacks/DefaultOutputName.h"
#include "callbacks/ExtractCallback.h"
#include "common/ComPtr.h"
#include "support/StubArchive.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::StubArchive;

// Gives each test a new stub handler and a callback that extracts below "out" in a temporary
// folder. The fixture does not create "out" itself, so a test can tell whether the callback
// touched the disk.
class FileModeCallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    handler_ = ComPtr<StubArchive>(new StubArchive());
    callback_ = ComPtr<ExtractCallback>(new ExtractCallback());
    callback_->SetArchiveHandler(handler_.Get());
    folder_ = testsupport::Utf16((temp_ / "out").string());
    callback_->SetOutputDirectory(folder_.c_str());
  }
  // The strings that Serve allocated belong to the fixture and are freed here. A test that erases
  // a text entry must free its string first, because this loop sees just what is left in the map.
  void TearDown() override {
    for (const auto& [id, value] : handler_->values) {
      if (value.vt == VT_BSTR)
        SysFreeString(value.bstrVal);
    }
  }

  // Sets the value that the handler reports for one property. Types other than text and bool go
  // through the 64-bit member of the union; on a little-endian machine a VT_UI4 reader finds its
  // number in the low half. An earlier text under the same id is replaced without being freed, so
  // serve a text property once per test.
  void Serve(PROPID id, VARTYPE type, uint64_t number = 0, const std::string& text = "") {
    PROPVARIANT value{};
    value.vt = type;
    if (type == VT_BSTR) {
      value.bstrVal = SysAllocString(testsupport::Utf16(text).c_str());
    } else if (type == VT_BOOL) {
      value.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
      value.uhVal.QuadPart = number;
    }
    handler_->values[id] = value;
  }

  std::string Text(const WideString& text) {
    return testsupport::Utf8(std::basic_string<WCHAR>(text.data(), text.length()));
  }

  // Members are destroyed in reverse order, so the callback and then the handler go while the
  // folder text and the temporary directory still exist.
  testsupport::TempDir temp_;
  std::basic_string<WCHAR> folder_;
  ComPtr<StubArchive> handler_;
  ComPtr<ExtractCallback> callback_;
};

TEST_F(FileModeCallbackTest, TestAndSkipReadOnlyThePath) {
  Serve(kpidPath, VT_BSTR, 0, "a/b.txt");
  for (Int32 ask : {kAskTest, kAskSkip}) {
    SCOPED_TRACE(ask);
    // Clearing the log lets the second mode be checked by its own reads alone.
    handler_->log.clear();
    ISequentialOutStream* stream = reinterpret_cast<ISequentialOutStream*>(1);
    EXPECT_EQ(callback_->GetStream(0, &stream, ask), S_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(handler_->log, std::vector<PROPID>({kpidPath}));
    EXPECT_EQ(Text(callback_->ItemPath()), "a/b.txt");
    EXPECT_EQ(callback_->DiskPath().length(), 0u);
    EXPECT_FALSE(fs::exists(temp_ / "out"));
  }
}

TEST_F(FileModeCallbackTest, FileItemIsCreatedHandedOutAndFinished) {
  // The item path uses backslashes. DiskPath keeps them as they are, yet on disk they separate
  // folders, as the checks on a/b and c.txt show.
  Serve(kpidPath, VT_BSTR, 0, "a\\b\\c.txt");
  Serve(kpidAttrib, VT_UI4, FILE_ATTRIBUTE_READONLY);
  // 2021-03-04 05:06:07 UTC.
  Serve(kpidMTime, VT_FILETIME, 132593079670000000ull);
  Serve(kpidSize, VT_UI8, 3);
  ComPtr<ISequentialOutStream> stream;
  ASSERT_EQ(callback_->GetStream(0, stream.Put(), kAskExtract), S_OK);
  // The order of the reads is part of the check. The folder flag is asked for although it was not
  // served, and its absence makes the item a file.
  EXPECT_EQ(handler_->log,
            std::vector<PROPID>({kpidPath, kpidAttrib, kpidIsDir, kpidMTime, kpidSize}));
  ASSERT_TRUE(stream);
  // Held by the callback and by the handler.
  EXPECT_EQ(callback_->FileStream()->RefCount(), 2u);
  EXPECT_EQ(Text(callback_->DiskPath()), (temp_ / "out").string() + "\\a\\b\\c.txt");
  EXPECT_TRUE(fs::is_directory(temp_ / "out" / "a" / "b"));
  UInt32 written = 0;
  EXPECT_EQ(stream->Write("abc", 3, &written), S_OK);
  // The handler's reference goes first, as when an archive handler has finished writing.
  // SetOperationResult then drops the callback's own, after which the file can be read back with
  // its final time and mode.
  stream.Reset();
  EXPECT_EQ(callback_->PrepareOperation(kAskExtract), S_OK);
  EXPECT_EQ(callback_->SetOperationResult(kOpResultOk), S_OK);
  EXPECT_EQ(callback_->FileStream(), nullptr);
  const fs::path file = temp_ / "out" / "a" / "b" / "c.txt";
  EXPECT_EQ(testsupport::ReadFileBytes(file), std::vector<uint8_t>({'a', 'b', 'c'}));
  struct stat status;
  ASSERT_EQ(stat(file.string().c_str(), &status), 0);
  // File times count 100 ns units from 1601: 132593079670000000 / 10000000 = 13259307967 seconds,
  // less the 11644473600 seconds up to 1970, gives 1614834367.
  EXPECT_EQ(status.st_mtime, 1614834367);
  // The mask covers the write bits of owner, group and others, so the read-only attribute must
  // have cleared all three.
  EXPECT_EQ(status.st_mode & 0222, 0u);
}

TEST_F(FileModeCallbackTest, FolderItemGetsAttributesButNoTime) {
  Serve(kpidPath, VT_BSTR, 0, "a/b");
  Serve(kpidIsDir, VT_BOOL, 1);
  Serve(kpidAttrib, VT_UI4, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  Serve(kpidMTime, VT_FILETIME, 132593079670000000ull);
  ComPtr<ISequentialOutStream> stream;
  ASSERT_EQ(callback_->GetStream(0, stream.Put(), kAskExtract), S_OK);
  EXPECT_FALSE(stream);
  EXPECT_TRUE(callback_->IsDirectory());
  // The folder exists as soon as GetStream returns, before any result is reported, and a folder
  // item gets no stream.
  EXPECT_TRUE(fs::is_directory(temp_ / "out" / "a" / "b"));
  EXPECT_EQ(callback_->PrepareOperation(kAskExtract), S_OK);
  EXPECT_EQ(callback_->SetOperationResult(kOpResultOk), S_OK);
  // The attributes go to the folder (where the system keeps no read-only bit for folders);
  // the time is for files only.
  EXPECT_TRUE(callback_->ExtractMode());
  EXPECT_TRUE(callback_->AttributesDefined());
  struct stat status;
  ASSERT_EQ(stat((temp_ / "out" / "a" / "b").string().c_str(), &status), 0);
  // The folder was made during this run, so its own time cannot be the 2021 time unless the
  // callback applied it.
  EXPECT_NE(status.st_mtime, 1614834367);
}

TEST_F(FileModeCallbackTest, RefusedTypesAndTheDefaultName) {
  // A time of another type: E_FAIL, and the time counts as not reported.
  Serve(kpidPath, VT_BSTR, 0, "t.txt");
  // A modification time must come as VT_FILETIME. A plain 64-bit number is refused even though it
  // has the same size.
  Serve(kpidMTime, VT_UI8, 5);
  ISequentialOutStream* stream = nullptr;
  EXPECT_EQ(callback_->GetStream(0, &stream, kAskExtract), E_FAIL);
  EXPECT_FALSE(callback_->ModificationTimeDefined());
  EXPECT_EQ(stream, nullptr);

  // No path and no default name: E_FAIL, the item path unchanged.
  handler_->values.erase(kpidMTime);
  SysFreeString(handler_->values[kpidPath].bstrVal);
  handler_->values.erase(kpidPath);
  EXPECT_EQ(callback_->GetStream(0, &stream, kAskExtract), E_FAIL);
  EXPECT_EQ(Text(callback_->ItemPath()), "t.txt");

  // With a default name, it is used as given, after the output directory, which the file run
  // leaves empty.
  callback_->SetOutputDirectory(nullptr);
  const std::basic_string<WCHAR> name = testsupport::Utf16((temp_ / "named.bin").string());
  // The default name is set for the life of this object, which is declared after the string and so
  // ends before it.
  ScopedDefaultOutputName default_name(name.c_str());
  ComPtr<ISequentialOutStream> named;
  EXPECT_EQ(callback_->GetStream(0, named.Put(), kAskExtract), S_OK);
  EXPECT_TRUE(named);
  // The file stream is let go before the result is reported, in the same order as for an item with
  // a path.
  named.Reset();
  EXPECT_EQ(callback_->SetOperationResult(kOpResultOk), S_OK);
  EXPECT_TRUE(fs::exists(temp_ / "named.bin"));
  EXPECT_EQ(Text(callback_->DiskPath()), (temp_ / "named.bin").string());
}

}  // namespace
