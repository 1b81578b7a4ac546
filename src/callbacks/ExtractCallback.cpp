// ExtractCallback: the steps shared by both modes, and memory mode.
#include "callbacks/ExtractCallback.h"

#include <utility>

#include "callbacks/FormatDecimal.h"
#include "callbacks/Messages.h"
#include "callbacks/OpenCallback.h"

HRESULT ExtractCallback::QueryInterface(REFIID iid, void** object) {
  return QueryCallbackInterface(static_cast<ICryptoGetTextPassword*>(this), iid, object);
}

HRESULT ExtractCallback::SetTotal(UInt64 /*total*/) {
  return S_OK;
}

HRESULT ExtractCallback::SetCompleted(const UInt64* /*complete_value*/) {
  return S_OK;
}

HRESULT ExtractCallback::GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                   Int32 ask_extract_mode) {
  if (memory_mode_)
    return GetStreamToMemory(out_stream, ask_extract_mode);
  return GetStreamToFile(index, out_stream, ask_extract_mode);
}

HRESULT ExtractCallback::PrepareOperation(Int32 ask_extract_mode) {
  extract_mode_ = false;
  switch (ask_extract_mode) {
    case kAskExtract:
      extract_mode_ = true;
      break;
    case kAskTest:
      PrintPiece(kTesting);
      break;
    case kAskSkip:
      PrintPiece(kSkipping);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT ExtractCallback::SetOperationResult(Int32 operation_result) {
  if (operation_result != kOpResultOk) {
    item_failed_ = true;
    const char* text = OperationResultText(operation_result);
    // Other results print as their unsigned 32-bit value, so -1 prints as 4294967295.
    char digits[16];
    FormatDecimal(static_cast<uint32_t>(operation_result), digits);
    PrintPiece(kItemFailedPrefix);
    if (text != nullptr) {
      PrintPiece(kItemErrorPrefix);
      PrintPiece(text);
    } else {
      PrintPiece(kItemErrorNumberPrefix);
      PrintPiece(digits);
    }
  }
  // A failed item is only reported: its output is finished the same way as any other's.
  return FinishFileItem();
}

HRESULT ExtractCallback::GetStreamToMemory(ISequentialOutStream** out_stream,
                                           Int32 ask_extract_mode) {
  *out_stream = nullptr;
  // Dropping the held stream first means the callback holds only the newest item's stream; an
  // earlier stream lives on only while the handler still holds it.
  memory_stream_.Reset();
  if (ask_extract_mode != kAskExtract)
    return S_OK;
  ComPtr<MemoryOutputStream> stream(new MemoryOutputStream());
  stream.CopyTo(out_stream);
  memory_stream_ = std::move(stream);
  return S_OK;
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  return RefusePassword(password);
}

void ExtractCallback::SetArchiveHandler(IInArchive* handler) {
  archive_handler_ = ComPtr<IInArchive>(handler);
}
