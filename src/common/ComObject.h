// The one reference count of our COM-style objects.
//
// RefCountedObject<Final, Primary, Others...> gives AddRef and Release for every interface at
// once: the count is one per object and starts at 0; Release destroys the object when it reaches
// 0, deleting it as `Final`. It adds no virtual function of its own, so Final's vtables hold only
// its interfaces' slots and its own operations, in the order the interfaces' binary layout fixes.
// REQUIRES: Final is final and derives from RefCountedObject<Final, ...>; a private destructor of
// Final befriends this base.
//
// ComObject<Primary, Others...> is the same count for an object that is deleted through its
// virtual destructor, so it may be subclassed further.
//
// Thread safety: none. The count is a plain counter, as every object is used on one thread.
#ifndef SRC_COMMON_COMOBJECT_H_
#define SRC_COMMON_COMOBJECT_H_

#include "interfaces/SystemApi.h"

template <class Final, class Primary, class... Others>
class RefCountedObject : public Primary, public Others... {
 public:
  RefCountedObject() = default;
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (--ref_count_ != 0)
      return ref_count_;
    delete static_cast<Final*>(this);
    return 0;
  }

  // The current count, for tests and assertions.
  ULONG RefCount() const { return ref_count_; }

 protected:
  ~RefCountedObject() = default;

 private:
  ULONG ref_count_ = 0;
};

template <class Primary, class... Others>
class ComObject : public RefCountedObject<ComObject<Primary, Others...>, Primary, Others...> {
 protected:
  friend RefCountedObject<ComObject, Primary, Others...>;
  // Virtual: Release deletes through this class, whatever derives from it.
  virtual ~ComObject() = default;
};

#endif  // SRC_COMMON_COMOBJECT_H_
