// Tests of the scripted fake handler itself: it is the one found by name, and it serves its
// table as scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/MemoryInputStream.h"

namespace {

// Records the calls of Extract and keeps what was written.
class RecordingCallback final : public ComObject<IArchiveExtractCallback> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** out, Int32 ask) override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 ask) override {
    log += "prepare " + std::to_string(ask) + ";";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 result) override {
    log += "result " + std::to_string(result) + ";";
    return S_OK;
  }

  std::string log;
  std::string data;

 private:
  ~RecordingCallback() override = default;
};

class Sink final : public ComObject<ISequentialOutStream> {
 public:
  explicit Sink(std::string* data) : data_(data) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* bytes, UInt32 size, UInt32* processed) override {
    data_->append(static_cast<const char*>(bytes), size);
    if (processed != nullptr)
      *processed = size;
    return S_OK;
  }

 private:
  ~Sink() override = default;
  std::string* data_;
};

HRESULT RecordingCallback::GetStream(UInt32 index, ISequentialOutStream** out, Int32 ask) {
  log += "stream " + std::to_string(index) + " " + std::to_string(ask) + ";";
  *out = new Sink(&data);
  (*out)->AddRef();
  return S_OK;
}

class FakeArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(OLESTR("7z.dll"));
    ASSERT_NE(module_, nullptr);
    create_ = reinterpret_cast<CreateObjectFunc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "CreateObject")));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr)
      FreeLibrary(module_);
  }

  // Opens `script` with a fresh handler.
  HRESULT Open(const std::string& script, ComPtr<IInArchive>* archive) {
    script_ = script;
    HRESULT hr = create_(&kClsidZipHandler, &kIidInArchive, archive->PutVoid());
    if (hr != S_OK)
      return hr;
    ComPtr<MemoryInputStream> stream(new MemoryInputStream());
    stream->SetBytes(script_.data(), static_cast<uint32_t>(script_.size()));
    return (*archive)->Open(stream.Get(), nullptr, nullptr);
  }

  HMODULE module_ = nullptr;
  CreateObjectFunc create_ = nullptr;
  std::string script_;
};

TEST_F(FakeArchiveTest, IsTheModuleFoundByName) {
  // Only the fake answers an unknown class id this way, and only it serves a script.
  ComPtr<IInArchive> archive;
  ASSERT_EQ(Open("item path=bstr:a%20b.txt\n", &archive), S_OK);
  UInt32 count = 0;
  EXPECT_EQ(archive->GetNumberOfItems(&count), S_OK);
  EXPECT_EQ(count, 1u);
}

TEST_F(FakeArchiveTest, ServesScriptedProperties) {
  ComPtr<IInArchive> archive;
  ASSERT_EQ(Open("# odd types\n"
                 "item path=ui4:7 size=i8:-1 mtime=filetime:0x100000002 attrib=fail:0x80004005\n"
                 "item path=nullbstr isdir=bool:1\n",
                 &archive),
            S_OK);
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
  EXPECT_EQ(archive->GetProperty(0, kpidAttrib, &value), E_FAIL);
  EXPECT_EQ(archive->GetProperty(0, kpidIsDir, &value), S_OK);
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
  ComPtr<RecordingCallback> callback(new RecordingCallback());
  EXPECT_EQ(archive->Extract(nullptr, 0xFFFFFFFFu, 0, callback.Get()), E_ABORT);
  EXPECT_EQ(callback->log, "stream 0 0;prepare 0;result 9;stream 1 2;prepare 2;result -1;");
  EXPECT_EQ(callback->data, "ab%ab%");
}

TEST_F(FakeArchiveTest, ScriptDirectivesAndErrors) {
  ComPtr<IInArchive> archive;
  EXPECT_EQ(Open("open 0x80004005\n", &archive), E_FAIL);
  EXPECT_EQ(Open("nonsense\n", &archive), S_FALSE);
  EXPECT_EQ(Open("item path=bstr:%4\n", &archive), S_FALSE);
}

}  // namespace
