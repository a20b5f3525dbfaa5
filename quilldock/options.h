// quilldock's command line: its options and its usage.
#pragma once

#include "console/command_line.h"

namespace quilldock {

const console::ProgramUsage& usage();

}  // namespace quilldock
