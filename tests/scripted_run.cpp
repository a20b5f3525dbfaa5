/*
 * Starts a program as a child process with scripted standard input and returns its result. The
 * quilldock runners take the environment and working directory from the drives and go through the
 * general runners, which meet in one local helper that fills in the child's settings.
 */
#include "tests/scripted_run.h"

namespace tests {

namespace {
ChildResult run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::string& input, const std::map<std::string, std::string>& environment,
                const std::filesystem::path& working_directory, bool errors_apart) {
  test_support::ChildSettings settings;
  settings.arguments = arguments;
  settings.environment = environment;
  settings.working_directory = working_directory;
  settings.input = input;
  // Callers outside this file can't pass this flag: run_scripted fixes it to false and
  // run_with_arguments to true, so choosing a runner also chooses how standard error is captured.
  settings.errors_apart = errors_apart;
  return test_support::run_child(program, std::move(settings));
}
}  // namespace

std::string replies(const std::vector<std::string>& lines) {
  std::string input;
  // The last line gets its ending too: {"y", "n"} gives "y\r\nn\r\n". An empty string gives a bare
  // "\r\n", while an empty list gives no input at all.
  for (const auto& line : lines) input += line + "\r\n";
  return input;
}

ChildResult run_scripted(const std::filesystem::path& program, const std::string& input,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& working_directory) {
  return run(program, {}, input, environment, working_directory, false);
}

ChildResult run_with_arguments(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments, const std::string& input,
                               const std::map<std::string, std::string>& environment,
                               const std::filesystem::path& working_directory) {
  return run(program, arguments, input, environment, working_directory, true);
}

ChildResult run_quilldock(const TempDrives& drives, const std::string& input) {
  return run_scripted(built_program("quilldock"), input, drives.environment(), drives.path('C', "TEMP"));
}

ChildResult run_quilldock_with_arguments(const TempDrives& drives, const std::vector<std::string>& arguments,
                                         const std::string& input) {
  return run_with_arguments(built_program("quilldock"), arguments, input, drives.environment(),
                            drives.path('C', "TEMP"));
}

}  // namespace tests
