// The archivers that make the tests' fixtures (zip, arj, tar, 7zz, lha, arc, gcab), run where
// Debian puts them, in a folder of the test's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_run.h"

namespace test_support {

// Runs /usr/bin/COMMAND[0] with the rest of COMMAND as its arguments in `folder`, in the test
// program's environment, standard error apart; to its end.
ChildResult run_archiver(const std::filesystem::path& folder, const std::vector<std::string>& command);

}  // namespace test_support
