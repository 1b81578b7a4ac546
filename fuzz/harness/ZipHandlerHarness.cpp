// Fuzz body: the zip handler on arbitrary bytes, through an in-memory IInStream: Open, every
// property of every item, and Extract into discarding streams.
#include <cstring>

#include "FuzzHarnesses.h"
#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "zip/ZipHandler.h"

namespace {

// The fuzz input as a seekable stream; reads come in pieces of a size the input chooses.
class InputStream final : public ComObject<IInStream> {
 public:
  InputStream(const uint8_t* data, size_t size, uint32_t max_read)
      : data_(data), size_(size), max_read_(max_read) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == kIidUnknown || iid == kIidInStream || iid == kIidSequentialInStream) {
      *object = static_cast<IInStream*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processed) override {
    if (processed != nullptr)
      *processed = 0;
    if (position_ >= size_)
      return S_OK;
    size_t n = size;
    if (max_read_ != 0 && n > max_read_)
      n = max_read_;
    if (n > size_ - position_)
      n = size_ - position_;
    std::memcpy(data, data_ + position_, n);
    position_ += n;
    if (processed != nullptr)
      *processed = static_cast<UInt32>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 origin, UInt64* new_position) override {
    Int64 base = origin == 0   ? 0
                 : origin == 1 ? static_cast<Int64>(position_)
                 : origin == 2 ? static_cast<Int64>(size_)
                               : -1;
    if (base < 0)
      return STG_E_INVALIDFUNCTION;
    if (offset < 0 && -offset > base)
      return HRESULT(0x80070083);  // negative seek
    if (offset > 0 && offset > INT64_MAX - base)
      return E_INVALIDARG;
    position_ = static_cast<uint64_t>(base + offset);
    if (new_position != nullptr)
      *new_position = position_;
    return S_OK;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  uint32_t max_read_;
  uint64_t position_ = 0;
};

class DiscardStream final : public ComObject<ISequentialOutStream> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == kIidUnknown || iid == kIidSequentialOutStream) {
      *object = static_cast<ISequentialOutStream*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, UInt32 size, UInt32* processed) override {
    if (processed != nullptr)
      *processed = size;
    return S_OK;
  }
};

// Hands out discarding streams, and answers a password request with a fixed password or
// refuses it, as the input chooses.
class Callback final : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword> {
 public:
  explicit Callback(bool give_password) : give_password_(give_password) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == kIidUnknown || iid == kIidArchiveExtractCallback) {
      *object = static_cast<IArchiveExtractCallback*>(this);
    } else if (iid == kIidCryptoGetTextPassword) {
      *object = static_cast<ICryptoGetTextPassword*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetStream(UInt32, ISequentialOutStream** out, Int32 mode) override {
    FUZZ_CHECK(out != nullptr);
    *out = nullptr;
    if (mode == kAskExtract)
      ComPtr<ISequentialOutStream>(new DiscardStream).CopyTo(out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 result) override {
    FUZZ_CHECK(result >= 0 && result <= kOpResultWrongPassword);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override {
    if (!give_password_)
      return E_ABORT;
    *password = SysAllocString(OLESTR("password"));
    return S_OK;
  }

 private:
  bool give_password_;
};

}  // namespace

int FuzzZipHandler(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t options = data[0];
  ComPtr<IInArchive> handler(orvmodule::zip::CreateZipHandler());
  ComPtr<IInStream> stream(new InputStream(data + 1, size - 1, (options & 0x0F) * 3));
  const UInt64 scan_limit = 0x800000;
  if (handler->Open(stream.Get(), &scan_limit, nullptr) != S_OK)
    return 0;
  UInt32 items = 0;
  FUZZ_CHECK(handler->GetNumberOfItems(&items) == S_OK);
  FUZZ_CHECK(items <= size);  // every entry takes bytes of the input
  for (UInt32 index = 0; index < items; ++index) {
    for (PROPID id = 0; id <= kpidMethod; ++id) {
      PROPVARIANT value{};
      if (handler->GetProperty(index, id, &value) == S_OK) {
        if (value.vt == VT_BSTR)
          FUZZ_CHECK(value.bstrVal != nullptr);
        VariantClear(reinterpret_cast<VARIANTARG*>(&value));
      }
    }
  }
  PROPVARIANT beyond{};
  handler->GetProperty(items, kpidPath, &beyond);
  VariantClear(reinterpret_cast<VARIANTARG*>(&beyond));
  ComPtr<IArchiveExtractCallback> callback(new Callback((options & 0x10) != 0));
  const Int32 test_mode = (options & 0x20) != 0 ? 1 : 0;
  handler->Extract(nullptr, 0xFFFFFFFF, test_mode, callback.Get());
  handler->Close();
  return 0;
}
