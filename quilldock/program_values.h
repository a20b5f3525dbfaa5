// The three values that quilldock's procedures share for the whole run.
#pragma once

#include "console/text.h"

namespace quilldock {

struct ProgramValues {
  console::Text source_directory;  // exactly as typed at the start screen
  console::Text current_name;      // the name of the file under review
  float last_cost = 0;             // the cost most recently entered; never reset
};

ProgramValues& program_values();

// The current file as the commands name it: the source directory, "\", the current name; for an
// empty source or a bare drive, the current name in that current directory.
console::Text source_file_name();

}  // namespace quilldock
