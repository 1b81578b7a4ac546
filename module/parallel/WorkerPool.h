// A set of threads that run queued tasks; joined when the pool is destroyed.
#ifndef MODULE_PARALLEL_WORKERPOOL_H_
#define MODULE_PARALLEL_WORKERPOOL_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace orvmodule {

// Starts as many of the threads asked for as the system lets it (a limit on threads or
// processes, or no memory, stops it at the first refusal), each through StartEngineThread
// (system/EngineResources.h); Size() tells how many run. A pool
// without threads runs each task on the caller's thread as it is posted.
// Thread safety: Post from one thread at a time. A task must not throw. The destructor waits
// for the queued and running tasks and joins every thread, so no thread outlives the pool.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> task);
  // Posts the task; the future is ready once it has run.
  std::future<void> Submit(std::function<void()> task);
  unsigned Size() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_WORKERPOOL_H_
