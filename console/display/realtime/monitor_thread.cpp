/*
 * Passes a monitor thread's progress to the program's thread under one lock, with a condition
 * variable to wake the waiters in start and sync.
 */
#include "monitor_thread.h"

#include <chrono>


namespace console::realtime {

MonitorThread::~MonitorThread() { join(); }

void MonitorThread::start(std::function<void()> body) {
  thread_ = std::thread(std::move(body));
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return started_; });
  if (!error_.empty()) {
    const std::string why = error_;
    // The thread may still need the lock to finish, so it is released before the join.
    lock.unlock();
    thread_.join();
    throw MonitorUnavailable(why);
  }
}

void MonitorThread::report_started(const std::string &error) {
  std::lock_guard lock(mutex_);
  error_ = error;
  started_ = true;
  cv_.notify_all();
}

void MonitorThread::report_shown(std::uint32_t version) {
  std::lock_guard lock(mutex_);
  shown_version_ = version;
  cv_.notify_all();
}

void MonitorThread::report_ended() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  cv_.notify_all();
}

void MonitorThread::join() {
  if (thread_.joinable()) thread_.join();
}

void MonitorThread::sync() {
  const std::uint32_t version = state_.screen_version.load(std::memory_order_acquire);
  std::unique_lock lock(mutex_);
  // The unsigned difference survives wrap-around: shown 2 against version 0xFFFFFFFF gives 3,
  // which counts as shown. Five seconds bound the wait if the monitor hangs.
  cv_.wait_for(lock, std::chrono::seconds(5), [&] { return shown_version_ - version < 0x80000000u || ended_; });
}

void MonitorThread::switch_off() {
  switched_off_.store(true);
  state_.switch_off();
}

}  // namespace console::realtime
