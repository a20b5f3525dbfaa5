// A built program started in the background: its replies on standard input (fixed bytes, or a
// pipe that stays open until the test closes it), its transcript readable at any time, for tests
// that stop it from outside or run it where permission bits count. The runner is test_support's.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "testing/child_run.h"
#include "testing/processes.h"

namespace tests {

using namespace std::chrono_literals;
using test_support::eventually;
using test_support::process_gone;

struct BackgroundOptions {
  bool permission_bits_count = false;  // for root too (test_support::ChildSettings)
  bool keep_input_open = false;        // the replies go into a pipe that stays open until close_input
};

class BackgroundRun : public test_support::ChildRun {
 public:
  BackgroundRun(const std::filesystem::path& program, const std::string& input,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& working_directory, BackgroundOptions options = {});
};

}  // namespace tests
