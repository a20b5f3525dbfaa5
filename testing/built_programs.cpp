/*
 * Finds a built program and runs the interpreter on one line: run_interpreter completes the
 * caller's settings and hands them to run_child with the path from built_program.
 */
#include "testing/built_programs.h"

#include <cstdlib>

#include "platform/self_location.h"

namespace test_support {

namespace fs = std::filesystem;

fs::path built_program(const std::string& name) {
  const char* build = std::getenv("QD_BUILD_DIR");
  fs::path base = build ? fs::path(build) : platform::own_folder().parent_path();
  fs::path program = base / "bin" / name;
  if (fs::exists(program)) return program;
  // Not checked for existence: a program in neither folder fails only when started, with status
  // 127.
  return base / "libexec" / "quilldock" / name;
}

ChildResult run_interpreter(const fs::path& drive_c, const std::string& line, ChildSettings settings) {
  if (settings.working_directory.empty()) settings.working_directory = drive_c;
  std::map<std::string, std::string> environment = own_environment();
  environment["QUILLDOCK_DRIVE_C"] = drive_c.string();
  environment["TZ"] = "UTC";
  // Copied last, so that a caller's TZ or QUILLDOCK_DRIVE_C replaces the value set above.
  for (const auto& [name, value] : settings.environment) environment[name] = value;
  settings.environment = std::move(environment);
  settings.arguments = {"/C", line};
  settings.errors_apart = true;
  return run_child(built_program("command"), std::move(settings));
}

}  // namespace test_support
