// The programs of this build, found for tests that run them as a person would.
#pragma once

#include <filesystem>
#include <string>

#include "testing/child_run.h"

namespace test_support {

// The built program of that name: build/bin/NAME, or build/libexec/quilldock/NAME. CTest names
// the build folder; run by hand, a test program finds it above its own folder.
std::filesystem::path built_program(const std::string& name);

// COMMAND /C and the line, on the given drive C:, with the working directory at its root unless
// the settings name one; in the test program's own environment with the settings' entries over
// it, and TZ=UTC unless they give one. Standard error is kept apart.
ChildResult run_interpreter(const std::filesystem::path& drive_c, const std::string& line,
                            ChildSettings settings = {});

}  // namespace test_support
