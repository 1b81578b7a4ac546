// Progress on a terminal: the bytes done out of the expected total, or a spinner where no total
// is known, redrawn on standard error by a thread of its own once a run has lasted a second.
#ifndef TOOLS_ORV7Z_PROGRESS_H_
#define TOOLS_ORV7Z_PROGRESS_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace orv7z {

// Thread safety: Update and the setters may be called from any thread; the meter draws from its
// own thread, which ends (and clears the line it drew) when the meter is destroyed.
class ProgressMeter {
 public:
  // Shows nothing unless `enabled` (see ProgressWanted); `label` starts the line.
  ProgressMeter(bool enabled, std::string label);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // The expected number of bytes; 0 when unknown (a spinner is shown then).
  void SetTotal(uint64_t total) { total_ = total; }
  // The bytes done so far.
  void Update(uint64_t done) { done_ = done; }
  // Takes the bytes done from the size of the file at `path` from now on (an output that the
  // library writes).
  void WatchFile(const std::filesystem::path& path);

 private:
  void Run();
  std::string Line(int tick);

  const std::string label_;
  std::atomic<uint64_t> total_{0};
  std::atomic<uint64_t> done_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;          // guarded by mutex_
  std::filesystem::path watched_;  // guarded by mutex_
  std::thread thread_;
};

// Whether progress is shown: standard error is a terminal and -q was not given.
bool ProgressWanted(bool quiet);

// "12.3 MiB" and the like.
std::string ByteCount(uint64_t bytes);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_PROGRESS_H_
