// quilldock --history: the journaled runs, newest first, and the journal's size.
#pragma once

#include <string>

namespace quilldock {

std::string run_history();

}  // namespace quilldock
