// The progress line: drawn only after a second, so that short runs print nothing.
#include "orv7z/Progress.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "orv7z/System.h"

namespace orv7z {
namespace {

// Draws a progress line from a thread of its own while the caller works. The counts are atomics
// that the caller sets freely; the stop flag and the watched path are shared under the mutex,
// which the thread gives up while it waits. Destroying the meter sets the flag, wakes the thread
// and joins it, so the line is gone before the owner goes on.
constexpr auto kDelay = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

bool ProgressWanted(bool quiet) {
  return !quiet && StandardErrorIsTerminal();
}

std::string ByteCount(uint64_t bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // Stops at the last unit however large the value is. 1536 bytes are divided once and give "1.5
  // KiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

ProgressMeter::ProgressMeter(bool enabled, std::string label) : label_(std::move(label)) {
  // Started in the body, when all members that Run uses are constructed. A disabled meter has no
  // thread, which the destructor tests for.
  if (enabled)
    thread_ = std::thread([this] { Run(); });
}

ProgressMeter::~ProgressMeter() {
  if (!thread_.joinable())
    return;
  {
    // Set under the lock, or the wake-up could fall between the thread's test of the flag and its
    // wait, and be missed until the wait times out.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ProgressMeter::WatchFile(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  watched_ = path;
}

std::string ProgressMeter::Line(int tick) {
  // Each count is read once, so the test and the text below agree even if another thread changes
  // them meanwhile.
  const uint64_t done = done_;
  const uint64_t total = total_;
  std::string line = label_ + ": " + ByteCount(done);
  // A count past the total gets the spinner rather than more than 100%. 512 of 2048 bytes gives
  // "512 B of 2.0 KiB (25%)".
  if (total != 0 && done <= total) {
    line += " of " + ByteCount(total) + " (" + std::to_string(done * 100 / total) + "%)";
  } else {
    static const char kSpinner[] = {'|', '/', '-', '\\'};
    line += std::string(" ") + kSpinner[tick % 4];
  }
  return line;
}

void ProgressMeter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, kDelay, [this] { return stopping_; }))
    return;
  int tick = 0;
  do {
    if (!watched_.empty()) {
      std::error_code error;
      // On an error, such as a file not yet created, the last count stays.
      const uintmax_t size = std::filesystem::file_size(watched_, error);
      if (!error)
        done_ = size;
    }
    // "\r" and erase-to-end: the line is redrawn in place.
    std::fprintf(stderr, "\r%s\x1b[K", Line(tick++).c_str());
    std::fflush(stderr);
  } while (!wake_.wait_for(lock, kRedraw, [this] { return stopping_; }));
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace orv7z
