// The item-extraction loop, the item writer and the password query.
#include "handler/ExtractDriver.h"

#include <algorithm>
#include <memory>
#include <string>

namespace orvmodule {

namespace {
// A single Write call never asks for more than this, whatever the item's size.
constexpr size_t kMaxWriteSize = UINT32_MAX;

// Frees a BSTR at scope exit.
struct BstrDeleter {
  void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using UniqueBstr = std::unique_ptr<OLECHAR, BstrDeleter>;
}  // namespace

HRESULT ItemWriter::Write(const void* data, size_t size) {
  written_ += size;
  if (stream_ == nullptr)
    return S_OK;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const UInt32 chunk = static_cast<UInt32>(std::min(size, kMaxWriteSize));
    UInt32 processed = 0;
    HRESULT hr = stream_->Write(bytes, chunk, &processed);
    if (FAILED(hr))
      return hr;
    if (processed == 0 || processed > chunk)
      return E_FAIL;
    bytes += processed;
    size -= processed;
  }
  return S_OK;
}

HRESULT ItemWriter::ReportProgress(UInt64 input_bytes_done) {
  return callback_->SetCompleted(&input_bytes_done);
}

HRESULT RunExtraction(const UInt32* indices, UInt32 num_items, UInt32 item_count, Int32 test_mode,
                      IArchiveExtractCallback* callback, UInt64 total_input_bytes,
                      const ItemDecoder& decode) {
  if (callback == nullptr)
    return E_INVALIDARG;
  const bool all = num_items == UINT32_MAX;
  if (all) {
    num_items = item_count;
  } else if (num_items > 0 && indices == nullptr) {
    return E_INVALIDARG;
  }
  for (UInt32 i = 0; !all && i < num_items; ++i) {
    if (indices[i] >= item_count)
      return E_INVALIDARG;
  }
  HRESULT hr = callback->SetTotal(total_input_bytes);
  if (FAILED(hr))
    return hr;
  for (UInt32 i = 0; i < num_items; ++i) {
    const UInt32 index = all ? i : indices[i];
    const Int32 ask = test_mode != 0 ? kAskTest : kAskExtract;
    ComPtr<ISequentialOutStream> stream;
    hr = callback->GetStream(index, stream.Put(), ask);
    if (FAILED(hr))
      return hr;
    // The item is announced with the mode it was asked for, also when the host hands out no
    // stream (a folder item, which the host makes itself and then gives its attributes). Its
    // data is still decoded (and discarded) so that the operation result is the item's own.
    hr = callback->PrepareOperation(ask);
    if (FAILED(hr))
      return hr;
    ItemWriter writer(ask == kAskExtract ? stream.Get() : nullptr, callback);
    Int32 op_result = kOpResultOk;
    hr = decode(index, writer, &op_result);
    if (FAILED(hr))
      return hr;
    // The host's stream is released before it hears the result, so that it can close the file.
    stream.Reset();
    hr = callback->SetOperationResult(op_result);
    if (FAILED(hr))
      return hr;
  }
  return S_OK;
}

HRESULT QueryPassword(IArchiveExtractCallback* callback, std::u16string* password) {
  ComPtr<ICryptoGetTextPassword> getter;
  if (FAILED(callback->QueryInterface(kIidCryptoGetTextPassword, getter.PutVoid())) || !getter) {
    return E_ABORT;
  }
  BSTR raw = nullptr;
  HRESULT hr = getter->CryptoGetTextPassword(&raw);
  UniqueBstr text(raw);
  if (FAILED(hr))
    return hr;
  if (hr != S_OK)
    return E_ABORT;
  // Unit by unit: WCHAR and char16_t are distinct types of the same width.
  password->clear();
  if (text)
    password->assign(text.get(), text.get() + SysStringLen(text.get()));
  return S_OK;
}

}  // namespace orvmodule
