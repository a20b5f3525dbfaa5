// tollsum's command line: its options and its usage.
#pragma once

#include "console/command_line.h"

namespace tollsum {

const console::ProgramUsage& usage();

}  // namespace tollsum
