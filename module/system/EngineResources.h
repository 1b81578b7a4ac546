// The threads and large buffers the module's engines take from the system: every engine thread
// starts and every large engine buffer is taken here, with the one seam where tests make a start
// or an allocation fail as a system short of them would.
#ifndef MODULE_SYSTEM_ENGINERESOURCES_H_
#define MODULE_SYSTEM_ENGINERESOURCES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "system/LargeBlock.h"

namespace orvmodule {

// Starts a thread running `body`. Throws std::system_error (resource_unavailable_try_again)
// when it cannot be started: a process or container thread limit, clone failing with EAGAIN.
std::thread StartEngineThread(std::function<void()> body);

// A buffer of `size` bytes for an engine, a large block (system/LargeBlock.h). Throws
// std::bad_alloc when memory is short.
using EngineBuffer = std::unique_ptr<uint8_t[], LargeBlockFree>;
EngineBuffer AllocateEngineBuffer(size_t size);

// While one lives, each thread start and buffer allocation through the calls above is offered
// to the test's predicates first (thread starts numbered from 1 since it was made, buffers by
// size), and fails when they say so. One at a time; any thread may start or allocate meanwhile.
class ScopedEngineResourceFaults {
 public:
  ScopedEngineResourceFaults(std::function<bool(unsigned start)> refuse_thread,
                             std::function<bool(size_t size)> refuse_buffer);
  ~ScopedEngineResourceFaults();
  ScopedEngineResourceFaults(const ScopedEngineResourceFaults&) = delete;
  ScopedEngineResourceFaults& operator=(const ScopedEngineResourceFaults&) = delete;

 private:
  friend std::thread StartEngineThread(std::function<void()> body);
  friend EngineBuffer AllocateEngineBuffer(size_t size);

  std::function<bool(unsigned start)> refuse_thread_;
  std::function<bool(size_t size)> refuse_buffer_;
  unsigned starts_ = 0;
};

}  // namespace orvmodule

#endif  // MODULE_SYSTEM_ENGINERESOURCES_H_
