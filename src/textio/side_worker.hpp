// One helper thread that runs a job while the calling thread does other work:
// post() hands it the job, wait() blocks (without spinning) until it is done.
// Used to format part of a large output on the second core; the caller
// writes everything in order afterwards, so output never depends on timing.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace varnock::textio {

class SideWorker {
 public:
  SideWorker() : thread_([this] { loop(); }) {}
  ~SideWorker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  SideWorker(const SideWorker&) = delete;
  SideWorker& operator=(const SideWorker&) = delete;

  /// Starts `job` on the helper thread (the previous job must have been waited for).
  void post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = std::move(job);
      pending_ = true;
    }
    cv_.notify_all();
  }

  /// Blocks until the posted job has finished; rethrows what it threw.
  void wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !pending_; });
    if (error_) {
      std::exception_ptr e = error_;
      error_ = nullptr;
      std::rethrow_exception(e);
    }
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || (pending_ && job_); });
      if (stop_) return;
      std::function<void()> job = std::move(job_);
      job_ = nullptr;
      lock.unlock();
      std::exception_ptr error;
      try {
        job();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      pending_ = false;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::function<void()> job_;
  bool pending_ = false, stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: started once the members above exist
};

/// Waits for a worker's job when it goes out of scope: a job that uses a
/// function's locals ends before they do, even when the function is left
/// by a stop. What the job threw is then dropped (the run is stopping).
class JobGuard {
 public:
  explicit JobGuard(SideWorker* worker) : worker_(worker) {}
  ~JobGuard() {
    if (worker_ == nullptr) return;
    try {
      worker_->wait();
    } catch (...) {
    }
  }
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

 private:
  SideWorker* worker_;
};

}  // namespace varnock::textio
