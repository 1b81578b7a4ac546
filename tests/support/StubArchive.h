// StubArchive: an IInArchive made in the test's own process, to see what a caller asks of a
// handler and what it holds of it.
#ifndef TESTS_SUPPORT_STUBARCHIVE_H_
#define TESTS_SUPPORT_STUBARCHIVE_H_

#include <functional>
#include <map>
#include <vector>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace testsupport {

// Serves fixed properties (the same for every item) and logs every GetProperty call; every
// other method answers E_NOTIMPL, and QueryInterface answers nothing. It can tell when it is
// destroyed and run a hook at every Release.
// Thread safety: none. Ownership: reference-counted (ComObject); make it with new.
class StubArchive final : public ComObject<IInArchive> {
 public:
  // `destroyed`, when given, is set to true by the destructor.
  explicit StubArchive(bool* destroyed = nullptr) : destroyed_(destroyed) {}

  // Called at every Release, before the count falls, to see what else is still held then.
  void OnRelease(std::function<void()> hook) { on_release_ = std::move(hook); }

  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* count) override;
  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 count, Int32 test_mode,
                                    IArchiveExtractCallback* callback) override;
  HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID prop_id, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UInt32* count) override;
  HRESULT STDMETHODCALLTYPE GetPropertyInfo(UInt32 index, BSTR* name, PROPID* prop_id,
                                            VARTYPE* type) override;
  HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UInt32* count) override;
  HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* prop_id,
                                                   VARTYPE* type) override;

  // The values served; a VT_BSTR's text is copied out at each call, and a property not listed
  // is VT_EMPTY.
  std::map<PROPID, PROPVARIANT> values;
  // The properties asked for, in order.
  std::vector<PROPID> log;

 private:
  ~StubArchive() override;

  bool* destroyed_;
  std::function<void()> on_release_;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_STUBARCHIVE_H_
