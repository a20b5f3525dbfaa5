// Work on a thread of its own while the main thread goes on (a hash while a COPY runs). The
// thread takes no signals: a stop from outside reaches the main thread, whose waits it ends.
#pragma once

#include <functional>
#include <thread>

namespace platform {

class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> work);
  // Waits for the work to end.
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Waits for the work to end; its results are then the caller's to read.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace platform
