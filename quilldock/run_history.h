// quilldock --history: the journaled runs, newest first, and the journal's size.
#pragma once

#include <string>

namespace quilldock {

// The listing for standard output; the exit status: 0, or 1 when the journal is refused (it is
// not this user's own) and the listing says why.
int run_history(std::string& text);

}  // namespace quilldock
