// Thread starts and buffer allocations through the test seam.
#include "system/EngineResources.h"

#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace orvmodule {

namespace {

struct Faults {
  std::mutex mutex;
  std::function<bool(unsigned)> refuse_thread;
  std::function<bool(size_t)> refuse_buffer;
  unsigned starts = 0;
};

Faults& TheFaults() {
  static Faults faults;
  return faults;
}

}  // namespace

std::thread StartEngineThread(std::function<void()> body) {
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> lock(faults.mutex);
    if (faults.refuse_thread && faults.refuse_thread(++faults.starts))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(body));
}

EngineBuffer AllocateEngineBuffer(size_t size) {
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> lock(faults.mutex);
    if (faults.refuse_buffer && faults.refuse_buffer(size))
      throw std::bad_alloc();
  }
  return EngineBuffer(static_cast<uint8_t*>(AllocateLargeBlock(size)));
}

ScopedEngineResourceFaults::ScopedEngineResourceFaults(
    std::function<bool(unsigned start)> refuse_thread,
    std::function<bool(size_t size)> refuse_buffer) {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> lock(faults.mutex);
  faults.refuse_thread = std::move(refuse_thread);
  faults.refuse_buffer = std::move(refuse_buffer);
  faults.starts = 0;
}

ScopedEngineResourceFaults::~ScopedEngineResourceFaults() {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> lock(faults.mutex);
  faults.refuse_thread = nullptr;
  faults.refuse_buffer = nullptr;
}

}  // namespace orvmodule
