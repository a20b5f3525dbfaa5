// quilldock as the tests build it, with kill points: QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP=K ends the
// process with SIGKILL before the K-th change that the journal, its undo or the reply record make
// to the host's files (counting from 1), as a crash there would. The shipped program has no such
// setting: here the host's file service is wrapped before the run starts.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "console/environment.h"
#include "console/host_environment.h"
#include "quilldock/program_entry.h"
#include "testing/crashing_file_service.h"
#include "testing/environment_wrapper.h"

namespace {

struct KilledAtAChange final : console::EnvironmentWrapper {
  KilledAtAChange(int kill_at)
      : EnvironmentWrapper(console::host_environment()),
        files(platform::host_file_service(), kill_at, [] { ::kill(::getpid(), SIGKILL); }) {}
  platform::FileService& file_service() override { return files; }
  test_support::CrashingFileService files;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<KilledAtAChange> environment;
  std::optional<console::UsingEnvironment> in_place;
  if (const char* setting = std::getenv("QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP")) {
    if (long kill_at = std::strtol(setting, nullptr, 10); kill_at > 0) {
      environment.emplace(static_cast<int>(kill_at));
      in_place.emplace(*environment);
    }
  }
  return quilldock::run_quilldock(argc, argv);
}
