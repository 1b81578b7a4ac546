// StubArchive: served properties, a GetProperty log and E_NOTIMPL for the rest.
#include "support/StubArchive.h"

namespace testsupport {

// Answers GetProperty from the values map while logging each requested id, and reports its own
// lifetime through the destroyed flag and the release hook. The remaining archive methods refuse
// with E_NOTIMPL and leave their out parameters untouched.
StubArchive::~StubArchive() {
  if (destroyed_ != nullptr)
    *destroyed_ = true;
}

ULONG StubArchive::Release() {
  if (on_release_)
    on_release_();
  // The base call may delete this object, so no member may be used after it.
  return ComObject::Release();
}

HRESULT StubArchive::QueryInterface(REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT StubArchive::GetProperty(UInt32, PROPID prop_id, PROPVARIANT* value) {
  log.push_back(prop_id);
  *value = PROPVARIANT{};
  const auto found = values.find(prop_id);
  if (found == values.end())
    return S_OK;
  *value = found->second;
  // The struct copy above shares the map's string. The caller clears its value, which would free
  // that string, so it gets a copy of its own.
  if (value->vt == VT_BSTR)
    value->bstrVal = SysAllocString(found->second.bstrVal);
  return S_OK;
}

HRESULT StubArchive::Open(IInStream*, const UInt64*, IArchiveOpenCallback*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::Close() {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetNumberOfItems(UInt32*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::Extract(const UInt32*, UInt32, Int32, IArchiveExtractCallback*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetArchiveProperty(PROPID, PROPVARIANT*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetNumberOfProperties(UInt32*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetPropertyInfo(UInt32, BSTR*, PROPID*, VARTYPE*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetNumberOfArchiveProperties(UInt32*) {
  return E_NOTIMPL;
}
HRESULT StubArchive::GetArchivePropertyInfo(UInt32, BSTR*, PROPID*, VARTYPE*) {
  return E_NOTIMPL;
}

}  // namespace testsupport
