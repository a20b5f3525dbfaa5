// Signals: stops from outside (SIGTERM, SIGHUP, SIGINT) only set a flag that the program answers
// where it next looks; crashes give the terminal back before the process dies as it would have.
#pragma once

#include <string>

namespace platform {

// A program started with standard input, output or error closed would give those numbers to the
// next descriptor it opens (the wake pipe, a record file, a lock): it would read its own writes as
// replies, or write its screen into that file. Each closed one is opened on /dev/null, so a closed
// input reads as an empty one. Called first thing by a program that opens files before its run.
void open_closed_standard_descriptors();

// Also opens standard input, output and error on /dev/null where they are closed, before any
// descriptor of its own is made.
void install_stop_signals();

// The signal number of a stop that arrived, or 0.
int stop_signal();

// The bytes a crash handler writes to the terminal before re-raising (built in advance, so that
// the handler itself only calls write).
void set_crash_reset(std::string bytes);

// The terminal settings that a crash handler puts back on the descriptor: those it has now.
// A descriptor below 0 forgets them.
void set_crash_terminal(int fd);

// A descriptor that turns readable once a stop arrived, for waits that must end on a stop
// (poll it beside what the wait is for); -1 before install_stop_signals.
int stop_signal_fd();

}  // namespace platform
