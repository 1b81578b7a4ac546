// CallbackObject: the reference count of the open and extract callbacks, without a destructor slot.
#ifndef SRC_ARCHIVE_CALLBACKOBJECT_H_
#define SRC_ARCHIVE_CALLBACKOBJECT_H_

#include "interfaces/SystemApi.h"

// The counting of ComObject for a callback whose vtables hold only its interfaces' slots and its
// own operations: the destructor is not virtual, and Release deletes the object as `Derived`.
// So GetStreamToMemory sits right after SetOperationResult, where the callback's binary layout
// puts it.
//
// REQUIRES: Derived is final and derives from CallbackObject<Derived, ...>; a private
// destructor of Derived befriends this base.
// Thread safety: none. The count is a plain counter, as every object is used on one thread.
template <class Derived, class Primary, class... Others>
class CallbackObject : public Primary, public Others... {
 public:
  CallbackObject() = default;
  CallbackObject(const CallbackObject&) = delete;
  CallbackObject& operator=(const CallbackObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (--ref_count_ != 0)
      return ref_count_;
    delete static_cast<Derived*>(this);
    return 0;
  }

  // The current count, for tests and assertions.
  ULONG RefCount() const { return ref_count_; }

 protected:
  ~CallbackObject() = default;

 private:
  ULONG ref_count_ = 0;
};

#endif  // SRC_ARCHIVE_CALLBACKOBJECT_H_
