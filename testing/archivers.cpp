#include "testing/archivers.h"

namespace test_support {

ChildResult run_archiver(const std::filesystem::path& folder, const std::vector<std::string>& command) {
  ChildSettings settings;
  settings.arguments.assign(command.begin() + 1, command.end());
  settings.environment = own_environment();
  settings.working_directory = folder;
  settings.errors_apart = true;
  return run_child("/usr/bin/" + command[0], std::move(settings));
}

}  // namespace test_support
