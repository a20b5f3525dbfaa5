// Every signal's disposition back to its default, as an exec leaves a handled signal.
#pragma once

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

// Through the kernel's own call, which also reaches the signals that the C library (and a
// sanitizer's hooks) refuse to touch, so that an inherited "ignore" is not kept. System calls
// only, on data of its own: fit for a child that still runs in its parent's memory.
__attribute__((no_sanitize("address", "undefined"))) inline void reset_signal_dispositions() {
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
  } default_action{SIG_DFL, 0, nullptr, 0};
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP)
      syscall(SYS_rt_sigaction, signal_number, &default_action, nullptr, sizeof default_action.mask);
  }
}

}  // namespace platform
