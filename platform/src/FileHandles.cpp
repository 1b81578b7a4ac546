// The table of live file handles: which open each descriptor number stands for.
#include "FileHandles.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvplatform {
namespace {

// The serial of the live open of each descriptor number, 0 when none; made once and never
// destroyed, so that nothing runs when the library is unloaded. Guarded by HandleMutex().
std::vector<uint32_t>& Serials() {
  static auto* serials = new std::vector<uint32_t>;
  return *serials;
}

std::mutex& HandleMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

uint32_t& LastSerial() {
  static uint32_t serial = 0;
  return serial;
}

// handle = ((serial << 32) | fd) + 1, with serials from 2^30 to 2^31 - 1: never null, never
// INVALID_HANDLE_VALUE, and at least 2^62, so never the address of an object (a search's record)
// in the process's address space, nor a small integer.
constexpr uint32_t kMinSerial = 0x40000000;
constexpr uint32_t kMaxSerial = 0x7FFFFFFF;

bool Decode(HANDLE handle, int* fd, uint32_t* serial) {
  const uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)) - 1;
  *fd = static_cast<int>(value & 0x7FFFFFFF);
  *serial = static_cast<uint32_t>(value >> 32);
  return (value & 0xFFFFFFFF) <= INT32_MAX && *serial >= kMinSerial && *serial <= kMaxSerial;
}

// Whether `handle` is the live open of its descriptor. REQUIRES: HandleMutex() held.
bool IsLive(HANDLE handle, int* fd) {
  uint32_t serial;
  if (!Decode(handle, fd, &serial))
    return false;
  const std::vector<uint32_t>& serials = Serials();
  return static_cast<size_t>(*fd) < serials.size() && serials[static_cast<size_t>(*fd)] == serial;
}

}  // namespace

HANDLE HandleFromFd(int fd) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  uint32_t& last = LastSerial();
  last = last < kMinSerial || last == kMaxSerial ? kMinSerial : last + 1;
  std::vector<uint32_t>& serials = Serials();
  if (static_cast<size_t>(fd) >= serials.size())
    serials.resize(static_cast<size_t>(fd) + 1, 0);
  serials[static_cast<size_t>(fd)] = last;
  const uint64_t value = (static_cast<uint64_t>(last) << 32) | static_cast<uint32_t>(fd);
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value + 1));
}

int FdFromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  int fd;
  return IsLive(handle, &fd) ? fd : -1;
}

int TakeFdFromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  int fd;
  if (!IsLive(handle, &fd))
    return -1;
  Serials()[static_cast<size_t>(fd)] = 0;
  return fd;
}

}  // namespace orvplatform
