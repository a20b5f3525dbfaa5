// Waiting on what other processes do, for tests that start them or stop them from outside.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace test_support {

using namespace std::chrono_literals;

// Polls the condition until it holds or the time runs out. The time is only a bound for a fault
// (a test that waits for it fails); a sound run meets the condition long before.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// True once the process is gone, or is a zombie that only waits to be reaped.
bool process_gone(pid_t pid);

}  // namespace test_support
