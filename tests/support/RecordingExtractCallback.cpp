// RecordingExtractCallback and TrivialOpenCallback: recording, failing and password answers.
#include "support/RecordingExtractCallback.h"

#include <algorithm>

namespace testsupport {

// Plays the host's side of an extraction: each callback method passes through Record, which logs
// the call, numbers it within its kind and decides whether the configured failure fires. GetStream
// keeps a reference to the stream it hands out, and the query methods later work out bytes, sizes
// and results from those streams and the log. Nothing is locked, so the log, the counts and the
// streams rely on calls arriving one at a time. TrivialOpenCallback keeps only a thread check.
HRESULT RecordingExtractCallback::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidProgress || iid == kIidArchiveExtractCallback) {
    *object = static_cast<IArchiveExtractCallback*>(this);
  } else if (iid == kIidCryptoGetTextPassword && password_interface) {
    *object = static_cast<ICryptoGetTextPassword*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// The event is logged and counted before the failure check, so the failing call itself shows up in
// Events(). With kind kGetStream and occurrence 2, the first call makes count 1 and passes, the
// second makes it 2 and fails, and the third passes again.
HRESULT RecordingExtractCallback::Record(CallbackEvent event) {
  event.on_caller_thread = std::this_thread::get_id() == thread_;
  events_.push_back(event);
  const int count = ++counts_[event.kind];
  if (failure && failure->kind == event.kind && failure->occurrence == count) {
    if (failure->throw_instead)
      throw CallbackException{count};
    return failure->error;
  }
  return S_OK;
}

HRESULT RecordingExtractCallback::SetTotal(UInt64 /*total*/) {
  return Record({CallbackEvent::kSetTotal});
}

HRESULT RecordingExtractCallback::SetCompleted(const UInt64* /*complete_value*/) {
  return Record({CallbackEvent::kSetCompleted});
}

HRESULT RecordingExtractCallback::GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                            Int32 ask_mode) {
  *out_stream = nullptr;
  HRESULT hr = Record({CallbackEvent::kGetStream, index, ask_mode});
  // With null_streams, or an ask mode other than kAskExtract, the handler gets S_OK together with
  // a null stream.
  if (hr != S_OK || null_streams || ask_mode != kAskExtract)
    return hr;
  ComPtr<CollectingOutStream> stream(new CollectingOutStream(stream_options));
  // A second request for the same index replaces the earlier stream, so the totals then cover only
  // the latest one.
  streams_[index] = stream;
  // This reference belongs to the handler, which must release it; the map's own keeps the bytes
  // readable afterwards.
  stream->AddRef();
  *out_stream = stream.Get();
  return S_OK;
}

HRESULT RecordingExtractCallback::PrepareOperation(Int32 ask_mode) {
  return Record({CallbackEvent::kPrepareOperation, 0, ask_mode});
}

HRESULT RecordingExtractCallback::SetOperationResult(Int32 op_result) {
  return Record({CallbackEvent::kSetOperationResult, 0, op_result});
}

HRESULT RecordingExtractCallback::CryptoGetTextPassword(BSTR* password_out) {
  *password_out = nullptr;
  HRESULT hr = Record({CallbackEvent::kPassword});
  if (hr != S_OK)
    return hr;
  // Only an unset password refuses; one that is set but has no characters goes on and is answered
  // as a zero-length string.
  if (!password)
    return E_ABORT;
  const std::basic_string<WCHAR> text(password->begin(), password->end());
  *password_out = SysAllocString(text.c_str());
  return *password_out != nullptr ? S_OK : E_OUTOFMEMORY;
}

std::vector<CallbackEvent> RecordingExtractCallback::EventsOf(CallbackEvent::Kind kind) const {
  std::vector<CallbackEvent> result;
  for (const CallbackEvent& event : events_) {
    if (event.kind == kind)
      result.push_back(event);
  }
  return result;
}

std::vector<int32_t> RecordingExtractCallback::OperationResults() const {
  std::vector<int32_t> results;
  for (const CallbackEvent& event : EventsOf(CallbackEvent::kSetOperationResult)) {
    results.push_back(event.value);
  }
  return results;
}

std::vector<uint8_t> RecordingExtractCallback::ItemBytes(uint32_t index) const {
  auto it = streams_.find(index);
  return it == streams_.end() ? std::vector<uint8_t>{} : it->second->Bytes();
}

uint64_t RecordingExtractCallback::ItemTotal(uint32_t index) const {
  auto it = streams_.find(index);
  return it == streams_.end() ? 0 : it->second->Total();
}

uint64_t RecordingExtractCallback::Total() const {
  uint64_t total = 0;
  for (const auto& [index, stream] : streams_)
    total += stream->Total();
  return total;
}

uint32_t RecordingExtractCallback::LargestWrite() const {
  uint32_t largest = 0;
  for (const auto& [index, stream] : streams_)
    largest = std::max(largest, stream->LargestWrite());
  return largest;
}

uint64_t RecordingExtractCallback::Failures() const {
  uint64_t failures = 0;
  for (int32_t result : OperationResults()) {
    if (result != kOpResultOk)
      ++failures;
  }
  return failures;
}

// Also true when no call was recorded.
bool RecordingExtractCallback::AllOnCallerThread() const {
  for (const CallbackEvent& event : events_) {
    if (!event.on_caller_thread)
      return false;
  }
  return true;
}

HRESULT TrivialOpenCallback::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidArchiveOpenCallback) {
    *object = static_cast<IArchiveOpenCallback*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TrivialOpenCallback::SetTotal(const UInt64* /*files*/, const UInt64* /*bytes*/) {
  if (std::this_thread::get_id() != thread_)
    all_on_caller_thread_ = false;
  return S_OK;
}

HRESULT TrivialOpenCallback::SetCompleted(const UInt64* /*files*/, const UInt64* /*bytes*/) {
  if (std::this_thread::get_id() != thread_)
    all_on_caller_thread_ = false;
  return S_OK;
}

}  // namespace testsupport
