#pragma once
// What the window and the terminal monitors share: the thread a monitor
// runs in and what it tells the program's thread through the lock (that it
// has started, or why it could not; which screen it has shown; that it has
// ended).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console/monitor.h"
#include "console/state.h"

namespace console::realtime {

class MonitorThread : public Monitor {
 public:
  ~MonitorThread() override;

  bool switched_off() const override { return switched_off_.load(); }
  void sync() override;

 protected:
  explicit MonitorThread(MachineState &state) : state_(state) {}

  // Runs `body` in the monitor's thread and waits until it reports that it
  // has started; when it could not, joins it and throws MonitorUnavailable.
  void start(std::function<void()> body);
  // From the monitor's thread: started, or not (`error` says why).
  void report_started(const std::string &error = {});
  // From the monitor's thread: the screen of `version` is in view.
  void report_shown(std::uint32_t version);
  // From the monitor's thread: nothing more will be shown.
  void report_ended();

  // The owner asks the thread to end, then waits for it. A derived monitor
  // does both in its destructor, after waking its thread if it sleeps.
  void request_stop() { stop_.store(true); }
  bool stop_requested() const { return stop_.load(); }
  void join();

  // The user switched the machine off at the monitor.
  void switch_off();

  MachineState &state_;
  std::atomic<bool> switched_off_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ended_ = false;  // under mutex_

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool started_ = false;  // under mutex_, like the two below
  std::string error_;
  std::uint32_t shown_version_ = 0;
};

}  // namespace console::realtime
