// The scripted fake archive handler and its module's CreateObject, for the tests that need
// handler behaviour no real archive produces (odd property types, failing GetProperty,
// operation results such as 9 or -1).
#include <string>

#include "FakeScript.h"
#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"

namespace fakemodule {
namespace {

// Serves the items of the script that Open reads from its stream. Reference-counted; used on
// one thread. Exceptions from the callbacks pass through (everything here is RAII).
class FakeArchive final : public ComObject<IInArchive> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // Only these two interfaces are answered; for others *object stays null. On success AddRef
    // gives the caller a reference of its own, which it must release.
    if (!IsEqualIID(iid, kIidUnknown) && !IsEqualIID(iid, kIidInArchive))
      return E_NOINTERFACE;
    *object = static_cast<IInArchive*>(this);
    AddRef();
    return S_OK;
  }

  // Reads the stream until a read succeeds with 0 bytes, then parses the whole text as a script. A
  // failed read is returned as it is, a script that doesn't parse gives S_FALSE, and otherwise the
  // script's own open result is returned. The stream isn't kept after the call.
  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* /*maxCheckStartPosition*/,
                                 IArchiveOpenCallback* /*openCallback*/) override {
    std::string text;
    char buffer[4096];
    for (;;) {
      UInt32 processed = 0;
      const HRESULT hr = stream->Read(buffer, sizeof(buffer), &processed);
      if (hr != S_OK)
        return hr;
      if (processed == 0)
        break;
      text.append(buffer, processed);
    }
    // ParseFakeScript appends items to what it is given, so without this reset a second Open would
    // add its items to those of the first.
    script_ = FakeScript();
    if (!ParseFakeScript(text, &script_))
      return S_FALSE;
    return script_.open_result;
  }

  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* numItems) override {
    *numItems = static_cast<UInt32>(script_.items.size());
    return S_OK;
  }

  // An index past the items gives E_INVALIDARG, a property the script doesn't name gives S_OK with
  // VT_EMPTY, and a scripted failure gives its code with VT_EMPTY. The old content of *value is
  // overwritten without being freed, so a caller that reuses the variable must clear a string in
  // it first.
  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) override {
    *value = PROPVARIANT{};
    if (index >= script_.items.size())
      return E_INVALIDARG;
    const auto& properties = script_.items[index].properties;
    const auto found = properties.find(propID);
    if (found == properties.end())
      return S_OK;
    const FakeProperty& property = found->second;
    if (property.failure != S_OK)
      return property.failure;
    value->vt = property.type;
    switch (property.type) {
      case VT_BSTR:
        // Each call allocates a new string that the caller must free. The null case yields VT_BSTR
        // with a null pointer, which is different from VT_EMPTY.
        value->bstrVal = property.null_text ? nullptr : SysAllocString(property.text.c_str());
        break;
      case VT_BOOL:
        // VARIANT_TRUE is -1, not 1, so the scripted number can't be copied straight into boolVal.
        value->boolVal = property.number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      case VT_UI1:
        value->bVal = static_cast<BYTE>(property.number);
        break;
      case VT_UI2:
        value->uiVal = static_cast<USHORT>(property.number);
        break;
      case VT_UI4:
        value->ulVal = static_cast<ULONG>(property.number);
        break;
      case VT_I4:
        value->lVal = static_cast<LONG>(property.number);
        break;
      case VT_FILETIME:
        // The 64-bit number is split into halves: 0x100000002 gives a low part of 2 and a high
        // part of 1.
        value->filetime.dwLowDateTime = static_cast<DWORD>(property.number);
        value->filetime.dwHighDateTime =
            static_cast<DWORD>(static_cast<uint64_t>(property.number) >> 32);
        break;
      default:  // VT_UI8, VT_I8
        // The signed and unsigned 64-bit members share storage in the union, so i8:-1 written here
        // reads back as -1 through hVal.
        value->uhVal.QuadPart = static_cast<ULONGLONG>(property.number);
        break;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 numItems, Int32 testMode,
                                    IArchiveExtractCallback* callback) override {
    // A count of 0xFFFFFFFF asks for all items in script order, and `indices` isn't read then, so
    // it may be null.
    const bool all = numItems == 0xFFFFFFFFu;
    const UInt32 count = all ? static_cast<UInt32>(script_.items.size()) : numItems;
    for (UInt32 k = 0; k < count; ++k) {
      const UInt32 index = all ? k : indices[k];
      if (index >= script_.items.size())
        return E_INVALIDARG;
      // The first result other than S_OK ends the extraction, and the scripted extract result is
      // then not returned. Items served before that have already reached the callback.
      const HRESULT hr = ServeItem(index, testMode != 0 ? kAskTest : kAskExtract, callback);
      if (hr != S_OK)
        return hr;
    }
    // Returned after the items are served, so a script can deliver data and still make Extract
    // fail.
    return script_.extract_result;
  }

  HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID /*propID*/, PROPVARIANT* value) override {
    *value = PROPVARIANT{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UInt32* numProps) override {
    *numProps = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyInfo(UInt32, BSTR*, PROPID*, VARTYPE*) override {
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UInt32* numProps) override {
    *numProps = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UInt32, BSTR*, PROPID*, VARTYPE*) override {
    return E_INVALIDARG;
  }

 private:
  // Private, so the object can't live on the stack or be deleted from outside; its lifetime
  // follows the reference count.
  ~FakeArchive() override = default;

  // Drives the callback for one item in a fixed order: GetStream, PrepareOperation, the writes,
  // SetOperationResult. An `ask` in the script replaces the mode that Extract chose, for both of
  // the calls that take it.
  HRESULT ServeItem(UInt32 index, Int32 default_ask_mode, IArchiveExtractCallback* callback) {
    const FakeItem& item = script_.items[index];
    const Int32 ask_mode = item.ask_mode.value_or(default_ask_mode);
    ComPtr<ISequentialOutStream> stream;
    HRESULT hr = callback->GetStream(index, stream.Put(), ask_mode);
    if (hr != S_OK)
      return hr;
    hr = callback->PrepareOperation(ask_mode);
    if (hr != S_OK)
      return hr;
    // The callback may leave the stream null. Nothing is written then, but the operation result is
    // still reported.
    if (stream) {
      size_t written = 0;
      while (written < item.data.size()) {
        UInt32 processed = 0;
        hr = stream->Write(item.data.data() + written,
                           static_cast<UInt32>(item.data.size() - written), &processed);
        if (hr != S_OK)
          return hr;
        // A write may take only part of the data, and the loop goes on from there. One that
        // succeeds with 0 bytes would make it run forever, so it counts as a failure.
        if (processed == 0)
          return E_FAIL;
        written += processed;
      }
      // The handler drops its reference before it reports the result, so it no longer holds the
      // stream when the callback finishes the item.
      stream.Reset();
    }
    return callback->SetOperationResult(item.operation_result);
  }

  FakeScript script_;
};

}  // namespace
}  // namespace fakemodule

#if defined(_WIN32)
#define FAKE_MODULE_EXPORT __declspec(dllexport)
#else
#define FAKE_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// Answers the xz, zip and gzip class ids with the same scripted handler and refuses others with
// E_NOINTERFACE. *object is null after a failure.
extern "C" FAKE_MODULE_EXPORT HRESULT WINAPI CreateObject(const GUID* classId,
                                                          const GUID* interfaceId, void** object) {
  *object = nullptr;
  if (!IsEqualGUID(*classId, kClsidXzHandler) && !IsEqualGUID(*classId, kClsidZipHandler) &&
      !IsEqualGUID(*classId, kClsidGzipHandler)) {
    return E_NOINTERFACE;
  }
  // The ComPtr holds the new object while QueryInterface runs. On success the caller's own
  // reference keeps it alive; on a refused interface it goes away with the ComPtr.
  ComPtr<IInArchive> archive(new fakemodule::FakeArchive());
  return archive->QueryInterface(*interfaceId, object);
}
