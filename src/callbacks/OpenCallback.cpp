// OpenCallback: ignores progress and refuses passwords.
#include "callbacks/OpenCallback.h"

#include "callbacks/Messages.h"

// Lets an archive open proceed through progress calls and ends it at a password request. The class
// forwards its interface queries and password requests to the two free functions here.
HRESULT QueryCallbackInterface(ICryptoGetTextPassword* crypto, REFIID iid, void** object) {
  *object = nullptr;
  if (iid == kIidUnknown || iid == kIidCryptoGetTextPassword) {
    *object = crypto;
    crypto->AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT RefusePassword(BSTR* /*password*/) {
  PrintPiece(kErrorPrefix);
  PrintPiece(kPasswordNotDefined);
  return E_ABORT;
}

HRESULT OpenCallback::QueryInterface(REFIID iid, void** object) {
  // Each interface base carries its own IUnknown, so the cast settles on one; COM identity needs
  // the same pointer for every IUnknown query.
  return QueryCallbackInterface(static_cast<ICryptoGetTextPassword*>(this), iid, object);
}

HRESULT OpenCallback::SetTotal(const UInt64* /*files*/, const UInt64* /*bytes*/) {
  return S_OK;
}

HRESULT OpenCallback::SetCompleted(const UInt64* /*files*/, const UInt64* /*bytes*/) {
  return S_OK;
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR* password) {
  return RefusePassword(password);
}
