#include "tests/background_run.h"

namespace tests {

namespace {
test_support::ChildSettings background_settings(const std::string& input,
                                                const std::map<std::string, std::string>& environment,
                                                const std::filesystem::path& working_directory,
                                                const BackgroundOptions& options) {
  test_support::ChildSettings settings;
  settings.environment = environment;
  settings.working_directory = working_directory;
  settings.input = input;
  settings.keep_input_open = options.keep_input_open;
  settings.permission_bits_count = options.permission_bits_count;
  return settings;
}
}  // namespace

// The base takes its settings at construction, so they are built in the initializer. With the
// default options no user id is set and keep_input_open is false.
BackgroundRun::BackgroundRun(const std::filesystem::path& program, const std::string& input,
                             const std::map<std::string, std::string>& environment,
                             const std::filesystem::path& working_directory, BackgroundOptions options)
    : ChildRun(program, background_settings(input, environment, working_directory, options)) {}

}  // namespace tests
