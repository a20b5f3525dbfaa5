// Starting a program and waiting for it: an argument vector and an environment handed to exec
// directly (never through a host shell), on a pseudo-terminal of its own, with the program's
// standard output, or with its output read back.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

inline constexpr int child_rows = 25;
inline constexpr int child_columns = 80;

struct ProgramCall {
  std::filesystem::path program;                 // a host path; no search on PATH
  std::vector<std::string> arguments;            // after the program's name (argv[1] on)
  std::vector<std::string> environment;          // "NAME=value" entries, as given
  std::filesystem::path working_directory = {};  // where it starts; empty for ours
  // A descriptor that the program gets as descriptor 3 (command_report.h), or -1.
  int report_channel = -1;
};

struct ProgramEnd {
  // Done once the program ran; else why it could not be started: Refusal::no_memory when the
  // system lacked memory or processes for it, another refusal for no such program, one not
  // executable, no pseudo-terminal ...
  Status started = {};
  int status = 0;       // its exit code, or 128 plus the signal that ended it
  int stop_signal = 0;  // a stop that arrived while it ran; its process group was ended then
};

// What the operator typed while a child runs, as bytes for the child; or a stop (its signal).
struct ChildKeys {
  std::string bytes;
  int stop_signal = 0;
  bool input_ended = false;  // no more keys will come: they are not asked for again
};

struct PseudoTerminalHandlers {
  // Each chunk the child writes, as it comes.
  std::function<void(std::string_view)> output;
  // Waits at most wait_ms for the operator's keys. Asked only while the child has not been reaped.
  std::function<ChildKeys(int wait_ms)> keys;
  // A stop signal that arrived, or 0; asked every round (a signal also wakes the wait).
  std::function<int()> stop_requested;
};

// Runs the program in a session of its own on a new pseudo-terminal of 25 x 80 that is its
// standard input, output and error; returns once it is reaped and its output drained. A grandchild
// that keeps the pseudo-terminal open does not hold the run up past a short drain. A second Ctrl-C
// among the keys (0x03) ends a child that is still running, whatever it does with the first.
// Without a keys handler nobody types there: the child's input is /dev/null and the
// pseudo-terminal is not its controlling terminal.
ProgramEnd run_on_pseudo_terminal(const ProgramCall& call, const PseudoTerminalHandlers& handlers);

// Runs the program in a process group of its own with the program's standard output and error
// and /dev/null as its standard input, so that it never eats replies meant for the program.
// When this process's input is its terminal and it is that terminal's foreground job (the
// interpreter on quilldock's pseudo-terminal), the child is made the foreground job while it
// runs; otherwise it runs in a session of its own, with no controlling terminal to stop it or to
// ask on.
// stop_requested is asked while it runs (and when a signal wakes the wait); a signal number ends
// the child's process group.
ProgramEnd run_with_inherited_output(const ProgramCall& call, const std::function<int()>& stop_requested);

// Runs the program (in our process group) with /dev/null as its standard input, its standard
// output handed chunk by chunk to `output`, its error output ours or /dev/null; waits for it.
ProgramEnd run_captured(const ProgramCall& call, const std::function<void(std::string_view)>& output,
                        bool keep_errors);

// The program's own environment, as "NAME=value" entries in their order.
std::vector<std::string> own_environment();

}  // namespace platform
