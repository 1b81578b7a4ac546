// ComObject: the one reference-counting base of our COM-style objects.
//
// An object derives from ComObject<Primary, Others...>, implements QueryInterface and the
// interfaces' own methods, and gets AddRef and Release for every interface at once: the count
// is one per object and starts at 0; Release destroys the object when it reaches 0.
//
// Thread safety: none. The count is a plain counter, as every object is used on one thread.
#ifndef INTERFACES_COMOBJECT_H_
#define INTERFACES_COMOBJECT_H_

#include "interfaces/SystemApi.h"

template <class Primary, class... Others>
class ComObject : public Primary, public Others... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++ref_count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (--ref_count_ != 0)
      return ref_count_;
    delete this;
    return 0;
  }

  // The current count, for tests and assertions.
  ULONG RefCount() const { return ref_count_; }

 protected:
  virtual ~ComObject() = default;

 private:
  ULONG ref_count_ = 0;
};

#endif  // INTERFACES_COMOBJECT_H_
