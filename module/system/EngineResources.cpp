// Thread starts and buffer allocations through the test seam.
#include "system/EngineResources.h"

#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace orvmodule {

namespace {

// The faults in force, while a ScopedEngineResourceFaults lives. No object with a destructor:
// the module may be unloaded while another thread loads it again (std::mutex on pthreads has
// none; constant-initialized there too).
std::mutex g_mutex;
constinit ScopedEngineResourceFaults* g_faults = nullptr;

}  // namespace

std::thread StartEngineThread(std::function<void()> body) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_faults != nullptr && g_faults->refuse_thread_ &&
        g_faults->refuse_thread_(++g_faults->starts_))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(body));
}

EngineBuffer AllocateEngineBuffer(size_t size) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_faults != nullptr && g_faults->refuse_buffer_ && g_faults->refuse_buffer_(size))
      throw std::bad_alloc();
  }
  return EngineBuffer(static_cast<uint8_t*>(AllocateLargeBlock(size)));
}

ScopedEngineResourceFaults::ScopedEngineResourceFaults(
    std::function<bool(unsigned start)> refuse_thread,
    std::function<bool(size_t size)> refuse_buffer)
    : refuse_thread_(std::move(refuse_thread)), refuse_buffer_(std::move(refuse_buffer)) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults = this;
}

ScopedEngineResourceFaults::~ScopedEngineResourceFaults() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults = nullptr;
}

}  // namespace orvmodule
