/*
 * Runs one task that records its result and its own signal mask in plain locals, which the main
 * thread reads only after the join.
 */
#include "platform/background_task.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace platform {
namespace {

TEST(BackgroundTask, TheWorkIsDoneByTheWaitAndTakesNoSignals) {
  int result = 0;
  bool blocked = false;
  {
    BackgroundTask task([&] {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      blocked = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1;
      result = 42;
    });
    // The join orders the task's plain writes before these reads; the destructor's own wait then
    // finds nothing left to join.
    task.wait();
    EXPECT_EQ(result, 42);
  }
  EXPECT_TRUE(blocked);
  // The main thread's own mask is as it was.
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGTERM), 0);
}

}  // namespace
}  // namespace platform
