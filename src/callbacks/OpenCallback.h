// OpenCallback: what the archive handler calls back while it opens an archive.
#ifndef SRC_CALLBACKS_OPENCALLBACK_H_
#define SRC_CALLBACKS_OPENCALLBACK_H_

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

// Accepts and ignores progress reports, and refuses every password request with E_ABORT (the
// library holds no password), printing why.
//
// QueryInterface answers IUnknown and ICryptoGetTextPassword, both with the object's
// ICryptoGetTextPassword interface; the handler receives IArchiveOpenCallback as the argument
// of Open.
//
// Ownership: reference-counted (count starts at 0; Release at 0 deletes); lives for one Open.
// Thread safety: none; called on the thread that called Open.
class OpenCallback final
    : public RefCountedObject<OpenCallback, IArchiveOpenCallback, ICryptoGetTextPassword> {
 public:
  OpenCallback() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(const UInt64* files, const UInt64* bytes) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* files, const UInt64* bytes) override;
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

 private:
  friend RefCountedObject;
  ~OpenCallback() = default;
};

// Refuses a password request: prints the message and returns E_ABORT, leaving *password alone.
HRESULT RefusePassword(BSTR* password);

// The QueryInterface of both callbacks: IUnknown and ICryptoGetTextPassword give `crypto` with
// a new reference; any other id gives null and E_NOINTERFACE.
HRESULT QueryCallbackInterface(ICryptoGetTextPassword* crypto, REFIID iid, void** object);

#endif  // SRC_CALLBACKS_OPENCALLBACK_H_
