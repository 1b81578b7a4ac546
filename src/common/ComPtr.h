// ComPtr: an owning reference to a COM-style object (one AddRef'd pointer).
//
// Thread safety: none; a ComPtr is used on one thread, like the objects it holds.
#ifndef SRC_COMMON_COMPTR_H_
#define SRC_COMMON_COMPTR_H_

#include <type_traits>
#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a new reference to `object` (may be null).
  explicit ComPtr(T* object) : ptr_(object) {
    if (ptr_ != nullptr)
      ptr_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.ptr_) {}
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // Releases the held reference, if any.
  void Reset() {
    if (T* old = std::exchange(ptr_, nullptr))
      old->Release();
  }
  // Adopts a reference that the caller already owns, releasing the held one.
  void Attach(T* object) {
    ComPtr old;
    old.ptr_ = std::exchange(ptr_, object);
  }
  // Gives up the held reference without releasing it.
  [[nodiscard]] T* Detach() { return std::exchange(ptr_, nullptr); }
  // Releases the held reference and returns the slot for an out argument to fill.
  T** Put() {
    Reset();
    return &ptr_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Hands out a new reference through an out argument, as T or as one of its bases (*out may be
  // null afterwards).
  template <class U>
  requires std::is_convertible_v<T*, U*>
  void CopyTo(U** out) const {
    *out = ptr_;
    if (ptr_ != nullptr)
      ptr_->AddRef();
  }
  void Swap(ComPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

 private:
  T* ptr_ = nullptr;
};

#endif  // SRC_COMMON_COMPTR_H_
