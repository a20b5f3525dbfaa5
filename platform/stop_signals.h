// Signals: stops from outside (SIGTERM, SIGHUP, SIGINT) only set a flag that the program answers
// where it next looks; crashes give the terminal back before the process dies as it would have.
#pragma once

#include <string>

namespace platform {

void install_stop_signals();

// The signal number of a stop that arrived, or 0.
int stop_signal();

// The bytes a crash handler writes to the terminal before re-raising (built in advance, so that
// the handler itself only calls write).
void set_crash_reset(std::string bytes);

}  // namespace platform
