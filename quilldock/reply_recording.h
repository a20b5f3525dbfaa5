// quilldock --record FILE: every reply written to FILE as it is entered, so that
// `quilldock < FILE` replays the run.
#pragma once

#include <string>

namespace quilldock {

// Creates (or empties) FILE and records each reply from here on: the reply's bytes as the reply
// editor holds them, carriage return and line feed, written and flushed to the disk at once so
// that a run that fails or is broken off keeps what was typed. Returns the host's complaint when
// FILE cannot be written or is the file standard input reads from, else "".
std::string start_reply_recording(const std::string& file);

// After the run: the host's complaint about the first reply that could not be written, else "".
// A reply that cannot be recorded is missing from the record, never from the run.
std::string reply_recording_fault();

}  // namespace quilldock
