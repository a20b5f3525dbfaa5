// Whether a program on a terminal, with every process it started, stands still waiting for a key:
// the state in which a terminal test compares the screen. It is read from /proc and from the
// terminals themselves, so that no test waits for a time to pass and hopes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tests {

// One moment of a process and its descendants.
struct TreeSample {
  // Every thread sleeps in a wait that only input, a child's end or a signal ends: a read, a
  // poll without a timeout, a wait for a child. A poll with a timeout counts only in a process
  // that has a child of its own (it relays or supervises); a pause or a timed poll in a process
  // without one ends by itself and is work still going on.
  bool all_waiting = false;
  std::vector<pid_t> processes;
  // For each thread its state, its system call and how often it has been switched out: two equal
  // samples mean nothing ran in between.
  std::vector<std::string> marks;
};

TreeSample sample_tree(pid_t root);

// True when a terminal that the processes hold has bytes not yet taken: keys on a terminal's
// input, or output waiting in a pseudo-terminal master that a process relays. Asking pushes the
// kernel's pending terminal input through first, so keys written before the call are counted.
bool terminal_bytes_pending(const std::vector<pid_t>& processes);

}  // namespace tests
