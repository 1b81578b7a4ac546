// Stand-ins for an archive library that cannot serve the run, each built as a module named
// 7z.dll in a folder of its own: without a CreateObject entry (ORV_BROKEN_NO_ENTRY), or with
// one that fails after it has put an object in the out variable (so the run must release it).
#include <atomic>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

#define BROKEN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Objects of this module alive now; the test reads it to see that the run released them.
std::atomic<int> live_objects{0};

class Leftover final : public ComObject<IUnknown> {
 public:
  Leftover() { ++live_objects; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  ~Leftover() override { --live_objects; }
};

}  // namespace

BROKEN_MODULE_EXPORT int BrokenModuleLiveObjects() {
  return live_objects;
}

#if !defined(ORV_BROKEN_NO_ENTRY)
BROKEN_MODULE_EXPORT HRESULT CreateObject(const GUID*, const GUID*, void** object) {
  auto* leftover = new Leftover();
  leftover->AddRef();
  *object = static_cast<IUnknown*>(leftover);
  return E_NOINTERFACE;
}
#endif
