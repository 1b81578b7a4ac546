// The worker pool's queue and threads.
#include "parallel/WorkerPool.h"

#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "system/EngineResources.h"

namespace orvmodule {

WorkerPool::WorkerPool(unsigned threads) {
  try {
    // Reserved: the push never allocates, so no started thread is left unowned.
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
      threads_.push_back(StartEngineThread([this] { Run(); }));
  } catch (const std::system_error&) {
    // The system would start no more (EAGAIN: a thread or process limit): the pool runs on the
    // threads it has.
  } catch (const std::bad_alloc&) {
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void WorkerPool::Post(std::function<void()> task) {
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

std::future<void> WorkerPool::Submit(std::function<void()> task) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  Post([task = std::move(task), done] {
    task();
    done->set_value();
  });
  return future;
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty())
        return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace orvmodule
