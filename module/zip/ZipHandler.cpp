// IInArchive for zip: Open reads the central directory, Extract streams each entry's data.
#include "zip/ZipHandler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handler/ExtractDriver.h"
#include "handler/HandlerBase.h"
#include "handler/PropVariant.h"
#include "parallel/WorkerPool.h"
#include "system/EngineOptions.h"
#include "zip/ByteSource.h"
#include "zip/CentralDirectory.h"
#include "zip/DecodeAhead.h"
#include "zip/EntryExtractor.h"
#include "zip/EntryNames.h"
#include "zip/EntryTimes.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {
namespace {

FILETIME ToFileTime(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The handler of one zip archive at a time.
// Memory: the directory's entry records (about 90 bytes plus the name each); during Open at most
// 260 KiB of buffers besides, during Extract the EntryExtractor's (1.25 MiB and one decoder of
// at most 136 MiB, for the largest LZMA/xz dictionary). Nothing is sized by a value the archive
// claims without a bound.
// Thread safety: none; the host drives a handler from one thread, and every callback is made on
// the thread that called Extract. Ownership: reference-counted, created with a count of 0; holds
// the opened stream until Close or destruction.
class ZipHandler : public orvmodule::HandlerBase {
 public:
  explicit ZipHandler(const EngineOptions& options) : options_(options) {}

  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* /*open_callback*/) override {
    Close();
    if (stream == nullptr)
      return E_INVALIDARG;
    std::unique_ptr<InStreamSource> source;
    HRESULT hr = InStreamSource::Create(stream, &source);
    if (FAILED(hr))
      return hr;
    CentralDirectory directory;
    hr = ReadCentralDirectory(*source, max_check_start_position, &directory);
    if (hr != S_OK)
      return hr;
    source_ = std::move(source);
    directory_ = std::move(directory);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Close() override {
    source_.reset();
    directory_ = CentralDirectory();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* num_items) override {
    if (num_items == nullptr)
      return E_POINTER;
    *num_items = static_cast<UInt32>(directory_.entries.size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) override {
    if (value == nullptr)
      return E_POINTER;
    orvmodule::SetPropEmpty(value);
    if (index >= directory_.entries.size())
      return E_INVALIDARG;
    const ZipEntry& entry = directory_.entries[index];
    switch (prop_id) {
      case kpidPath: {
        // Unit by unit: WCHAR and char16_t are distinct types of the same width.
        const std::basic_string<WCHAR> path(entry.path.begin(), entry.path.end());
        return orvmodule::SetPropBstr(value, path.c_str());
      }
      case kpidIsDir:
        orvmodule::SetPropBool(value, entry.is_dir);
        break;
      case kpidAttrib:
        orvmodule::SetPropUi4(value, entry.attributes);
        break;
      case kpidMTime: {
        uint64_t ticks = entry.utc_mtime;
        if (entry.has_utc_mtime || FileTimeFromDosLocal(entry.dos_date, entry.dos_time, &ticks)) {
          orvmodule::SetPropFileTime(value, ToFileTime(ticks));
        }
        break;
      }
      case kpidSize:
        orvmodule::SetPropUi8(value, entry.uncompressed_bytes);
        break;
      case kpidPackSize:
        orvmodule::SetPropUi8(value, entry.compressed_bytes);
        break;
      case kpidEncrypted:
        orvmodule::SetPropBool(value, (entry.flags & kFlagEncrypted) != 0);
        break;
      case kpidCRC:
        orvmodule::SetPropUi4(value, entry.crc32);
        break;
      default:
        break;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                    IArchiveExtractCallback* callback) override {
    if (!source_)
      return E_UNEXPECTED;
    UInt64 total_packed = 0;
    for (const ZipEntry& entry : directory_.entries) {
      total_packed = entry.compressed_bytes > UINT64_MAX - total_packed
                         ? UINT64_MAX
                         : total_packed + entry.compressed_bytes;
    }
    EntryExtractor extractor(options_);
    std::unique_ptr<DecodeAhead> ahead = StartDecodeAhead(indices, num_items);
    size_t position = 0;
    // One question per Extract call: the host's answer serves every encrypted entry.
    std::optional<std::string> password;
    PasswordProvider passwords = [&](std::string* out) {
      if (!password) {
        std::u16string text;
        HRESULT hr = orvmodule::QueryPassword(callback, &text);
        if (FAILED(hr))
          return hr;
        password = EncodeUtf8(text);
      }
      *out = *password;
      return S_OK;
    };
    UInt64 packed_done = 0;
    auto decode = [&](UInt32 index, ItemWriter& writer, Int32* op_result) {
      const ZipEntry& entry = directory_.entries[index];
      DecodedEntry decoded;
      HRESULT hr = S_OK;
      if (ahead && ahead->Take(position++, &decoded)) {
        *op_result = decoded.op_result;
        if (decoded.size > 0)
          hr = writer.Write(decoded.data, decoded.size);
      } else {
        hr = extractor.Extract(*source_, directory_.offset_shift, directory_.directory_start, entry,
                               passwords, writer, op_result);
      }
      if (FAILED(hr))
        return hr;
      packed_done += std::min(entry.compressed_bytes, total_packed - packed_done);
      return writer.ReportProgress(packed_done);
    };
    return orvmodule::RunExtraction(indices, num_items,
                                    static_cast<UInt32>(directory_.entries.size()), test_mode,
                                    callback, total_packed, decode);
  }

 private:
  // The decode-ahead for the entries that Extract is to visit, or null when it has none to do
  // (or the list is invalid, which Extract refuses before any entry).
  std::unique_ptr<DecodeAhead> StartDecodeAhead(const UInt32* indices, UInt32 num_items) const {
    const UInt32 count = static_cast<UInt32>(directory_.entries.size());
    std::vector<UInt32> order;
    if (num_items == UINT32_MAX) {
      order.resize(count);
      for (UInt32 i = 0; i < count; ++i)
        order[i] = i;
    } else if (indices != nullptr || num_items == 0) {
      order.assign(indices, indices + num_items);
    }
    size_t decodable = 0;
    size_t deflated = 0;  // the entries that give workers something to do
    for (const UInt32 index : order) {
      if (index >= count)
        return nullptr;
      const ZipEntry& entry = directory_.entries[index];
      if (DecodeAhead::Decodable(entry)) {
        ++decodable;
        deflated += entry.method == kMethodDeflate ? 1 : 0;
      }
    }
    if (decodable == 0)
      return nullptr;
    if (!options_.zip_decode_ahead)
      return nullptr;
    const unsigned workers = static_cast<unsigned>(std::min<size_t>(options_.workers, deflated));
    return std::make_unique<DecodeAhead>(*source_, directory_, std::move(order), workers,
                                         options_.memory_budget_bytes);
  }

  const EngineOptions options_;
  std::unique_ptr<InStreamSource> source_;
  CentralDirectory directory_;
};

}  // namespace

IInArchive* CreateZipHandler(const EngineOptions& options) {
  return new ZipHandler(options);
}

}  // namespace orvmodule::zip
