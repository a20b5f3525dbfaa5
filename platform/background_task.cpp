#include "platform/background_task.h"

#include <pthread.h>
#include <signal.h>

namespace platform {

BackgroundTask::BackgroundTask(std::function<void()> work) {
  // The new thread starts with the mask of the one that makes it: every signal blocked.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread(std::move(work));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BackgroundTask::~BackgroundTask() { wait(); }

void BackgroundTask::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
