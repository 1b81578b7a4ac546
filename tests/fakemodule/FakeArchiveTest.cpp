// Tests of the scripted fake handler itself: it is the one found by name, and it serves its
// table as scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/ArchiveLibrary.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/MemoryInputStream.h"
#include "support/RecordingExtractCallback.h"

namespace {

using testsupport::CallbackEvent;
using testsupport::RecordingExtractCallback;

// The calls of Extract that a callback recorded, one "name values;" each.
std::string CallLog(const RecordingExtractCallback& callback) {
  std::string log;
  for (const CallbackEvent& event : callback.Events()) {
    // Only these three kinds are logged and others are passed over. GetStream for item 1 with mode
    // 2 becomes "stream 1 2;".
    if (event.kind == CallbackEvent::kGetStream) {
      log += "stream " + std::to_string(event.index) + " " + std::to_string(event.value) + ";";
    } else if (event.kind == CallbackEvent::kPrepareOperation) {
      log += "prepare " + std::to_string(event.value) + ";";
    } else if (event.kind == CallbackEvent::kSetOperationResult) {
      log += "result " + std::to_string(event.value) + ";";
    }
  }
  return log;
}

// All that was written for the items in `indices`, in that order.
std::string Written(const RecordingExtractCallback& callback, std::vector<uint32_t> indices) {
  std::string data;
  for (uint32_t index : indices) {
    const std::vector<uint8_t> bytes = callback.ItemBytes(index);
    data.append(bytes.begin(), bytes.end());
  }
  return data;
}

// Loads the archive module for each test and opens scripts through its CreateObject. The function
// pointer and the handlers made with it are usable only while `library_` is loaded; the tests keep
// their handlers in local variables, which are released before the fixture is destroyed.
class FakeArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test calls a null `create_`.
    ASSERT_TRUE(library_.Load(kArchiveLibraryName));
    create_ = library_.GetCreateObject();
    ASSERT_NE(create_, nullptr);
  }

  // Opens `script` with a fresh handler.
  HRESULT Open(const std::string& script, ComPtr<IInArchive>* archive) {
    // The stream is given a pointer into this member, not into the argument, so the bytes stay
    // valid until the next Open or the end of the test.
    script_ = script;
    HRESULT hr = create_(&kClsidZipHandler, &kIidInArchive, archive->PutVoid());
    if (hr != S_OK)
      return hr;
    ComPtr<MemoryInputStream> stream(new MemoryInputStream());
    stream->SetBytes(script_.data(), static_cast<uint32_t>(script_.size()));
    return (*archive)->Open(stream.Get(), nullptr, nullptr);
  }

  ArchiveLibrary library_;
  CreateObjectFunc create_ = nullptr;
  std::string script_;
};

TEST_F(FakeArchiveTest, IsTheModuleFoundByName) {
  // Only the fake answers an unknown class id this way, and only it serves a script.
  ComPtr<IInArchive> archive;
  // The %20 stands for a space: a plain one would split the path into two words, and the second,
  // having no '=', would make the script fail.
  ASSERT_EQ(Open("item path=bstr:a%20b.txt\n", &archive), S_OK);
  UInt32 count = 0;
  EXPECT_EQ(archive->GetNumberOfItems(&count), S_OK);
  EXPECT_EQ(count, 1u);
}

TEST_F(FakeArchiveTest, ServesScriptedProperties) {
  ComPtr<IInArchive> archive;
  // The first line is a comment and makes no item, so the line with path=ui4:7 is item 0 and the
  // one with nullbstr is item 1.
  ASSERT_EQ(Open("# odd types\n"
                 "item path=ui4:7 size=i8:-1 mtime=filetime:0x100000002 attrib=fail:0x80004005\n"
                 "item path=nullbstr isdir=bool:1\n",
                 &archive),
            S_OK);
  // One variable serves all the calls without being cleared. That leaks nothing here, because the
  // only string the script returns is null.
  PROPVARIANT value{};
  EXPECT_EQ(archive->GetProperty(0, kpidPath, &value), S_OK);
  EXPECT_EQ(value.vt, VT_UI4);
  EXPECT_EQ(value.ulVal, 7u);
  EXPECT_EQ(archive->GetProperty(0, kpidSize, &value), S_OK);
  EXPECT_EQ(value.vt, VT_I8);
  EXPECT_EQ(value.hVal.QuadPart, -1);
  EXPECT_EQ(archive->GetProperty(0, kpidMTime, &value), S_OK);
  EXPECT_EQ(value.vt, VT_FILETIME);
  EXPECT_EQ(value.filetime.dwHighDateTime, 1u);
  EXPECT_EQ(value.filetime.dwLowDateTime, 2u);
  // 0x80004005 is the value of E_FAIL, so the scripted failure comes back unchanged.
  EXPECT_EQ(archive->GetProperty(0, kpidAttrib, &value), E_FAIL);
  EXPECT_EQ(archive->GetProperty(0, kpidIsDir, &value), S_OK);
  // The first item has no isdir, so the call succeeds with VT_EMPTY; a missing property isn't an
  // error.
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(archive->GetProperty(1, kpidPath, &value), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(value.bstrVal, nullptr);
  EXPECT_EQ(archive->GetProperty(1, kpidIsDir, &value), S_OK);
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
}

TEST_F(FakeArchiveTest, ExtractServesItemsInOrder) {
  ComPtr<IInArchive> archive;
  ASSERT_EQ(Open("extract 0x80004004\n"
                 "item path=bstr:a data=ab%25 repeat=2 result=9\n"
                 "item path=bstr:b ask=2 result=-1\n",
                 &archive),
            S_OK);
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback());
  callback->password_interface = false;
  // 0x80004004 is E_ABORT. The log below shows that both items were served in full before it was
  // returned.
  EXPECT_EQ(archive->Extract(nullptr, 0xFFFFFFFFu, 0, callback.Get()), E_ABORT);
  // Item 0 gets mode 0 from the test mode passed to Extract; item 1 shows its scripted mode 2 in
  // both calls. The results 9 and -1 arrive unchanged.
  EXPECT_EQ(CallLog(*callback.Get()),
            "stream 0 0;prepare 0;result 9;stream 1 2;prepare 2;result -1;");
  // "ab%25" is unescaped to "ab%" and then repeated twice. Item 1 has no data and adds nothing.
  EXPECT_EQ(Written(*callback.Get(), {0, 1}), "ab%ab%");
}

TEST_F(FakeArchiveTest, ScriptDirectivesAndErrors) {
  ComPtr<IInArchive> archive;
  // Here the script parses and the error is the scripted one. The two below don't parse: the first
  // has an unknown directive, the second a % with one hex digit instead of two.
  EXPECT_EQ(Open("open 0x80004005\n", &archive), E_FAIL);
  EXPECT_EQ(Open("nonsense\n", &archive), S_FALSE);
  EXPECT_EQ(Open("item path=bstr:%4\n", &archive), S_FALSE);
}

}  // namespace
