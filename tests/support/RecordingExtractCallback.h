// RecordingExtractCallback: an IArchiveExtractCallback that records what a handler asks of it.
#ifndef TESTS_SUPPORT_RECORDINGEXTRACTCALLBACK_H_
#define TESTS_SUPPORT_RECORDINGEXTRACTCALLBACK_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "support/CollectingOutStream.h"

namespace testsupport {

// One callback call as the handler made it.
struct CallbackEvent {
  enum Kind {
    kGetStream,
    kPrepareOperation,
    kSetOperationResult,
    kSetTotal,
    kSetCompleted,
    kPassword
  };
  Kind kind;
  uint32_t index = 0;  // GetStream's item index
  int32_t value = 0;   // the ask mode, or the operation result
  bool on_caller_thread = true;
};

// Thrown by a callback when asked to, to check that an exception passes through the handler.
struct CallbackException {
  int code;
};

// Hands out a CollectingOutStream per item (or none when `null_streams`), records every call,
// and keeps each item's bytes. Any call of a kind can be made to fail (or throw) on its n-th
// occurrence. ICryptoGetTextPassword is offered when `password_interface`; it answers `password`,
// or refuses with E_ABORT when that is empty.
//
// Thread safety: none; it records whether each call came on the thread that created it.
// Ownership: reference-counted (ComObject); make it with new.
class RecordingExtractCallback : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword> {
 public:
  struct Failure {
    CallbackEvent::Kind kind;
    int occurrence = 1;  // 1 = the first call of that kind
    HRESULT error = E_ABORT;
    bool throw_instead = false;
  };

  RecordingExtractCallback() : thread_(std::this_thread::get_id()) {}

  // Configuration (before Extract).
  OutStreamOptions stream_options;
  bool null_streams = false;
  bool password_interface = true;
  std::optional<std::u16string> password;
  std::optional<Failure> failure;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64 total) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* complete_value) override;
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                      Int32 ask_mode) override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 ask_mode) override;
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 op_result) override;
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password_out) override;

  const std::vector<CallbackEvent>& Events() const { return events_; }
  // The events of one kind, in order.
  std::vector<CallbackEvent> EventsOf(CallbackEvent::Kind kind) const;
  // The operation results, in order.
  std::vector<int32_t> OperationResults() const;
  // The bytes written for item `index` (empty when it got no stream).
  std::vector<uint8_t> ItemBytes(uint32_t index) const;
  // The number of bytes written for item `index`.
  uint64_t ItemTotal(uint32_t index) const;
  // The bytes written for all items, and the most taken by one Write.
  uint64_t Total() const;
  uint32_t LargestWrite() const;
  // The operation results other than kOpResultOk.
  uint64_t Failures() const;
  bool AllOnCallerThread() const;

 private:
  // Records the call and answers the configured failure, if this is the one.
  HRESULT Record(CallbackEvent event);

  std::thread::id thread_;
  std::vector<CallbackEvent> events_;
  std::map<CallbackEvent::Kind, int> counts_;
  std::map<uint32_t, ComPtr<CollectingOutStream>> streams_;
};

// An IArchiveOpenCallback that accepts everything (and records that it ran on the caller's
// thread).
class TrivialOpenCallback : public ComObject<IArchiveOpenCallback> {
 public:
  TrivialOpenCallback() : thread_(std::this_thread::get_id()) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(const UInt64* files, const UInt64* bytes) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* files, const UInt64* bytes) override;
  bool AllOnCallerThread() const { return all_on_caller_thread_; }

 private:
  std::thread::id thread_;
  bool all_on_caller_thread_ = true;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_RECORDINGEXTRACTCALLBACK_H_
