#pragma once
// Work split among threads by the readers of data files.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tevra {

// Runs work(i) for i in [0, n) on up to `threads` threads; the calling thread waits, calling
// poll() every 20 ms. With one thread or one piece of work, everything runs on the calling thread
// (which then does not poll: the work asks itself).
template <class Work>
void ParallelFor(std::size_t n, int threads, Work&& work, const std::function<void()>& poll = {}) {
  const std::size_t workers = std::min<std::size_t>(n, static_cast<std::size_t>(threads));
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable done;
  std::size_t running = workers;
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < n;) work(i);
      const std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) done.notify_one();
    });
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!done.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; }))
      if (poll) {
        lock.unlock();
        poll();
        lock.lock();
      }
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace tevra
