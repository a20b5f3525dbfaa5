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

// The same by its full DOS path ("C:\UPLOADS\NEWGAME.ZIP"), for a command that works in another
// folder than ours; a path too long for DOS stays as source_file_name gives it.
console::Text full_source_file_name();

// The host name behind the current name when that is an alias of it ("Long Name Utility
// 2024.zip" behind LONGNA~1.ZIP); empty for a name that is its host name's own DOS name.
console::Text host_name_behind_alias();

}  // namespace quilldock
