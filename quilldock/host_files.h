// The one door to the host's files for quilldock's own files (the journal, the reply record) and
// its checks of what lies on the drives: the environment's file service, a test's own in a test.
#pragma once

#include "console/environment.h"
#include "platform/file_service.h"

namespace quilldock {

inline platform::FileService& host_files() { return console::environment().file_service(); }

}  // namespace quilldock
