#include "tests/scripted_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/self_location.h"

namespace tests {

namespace fs = std::filesystem;

fs::path built_program(const std::string& name) {
  // CTest names the build folder; run by hand, a test program finds it above its own folder.
  const char* build = std::getenv("QD_BUILD_DIR");
  fs::path base = build ? fs::path(build) : platform::own_folder().parent_path();
  fs::path program = base / "bin" / name;
  if (fs::exists(program)) return program;
  return base / "libexec" / "quilldock" / name;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

ExecEnvironment::ExecEnvironment(const std::map<std::string, std::string>& environment) {
  for (const auto& [name, value] : environment) entries_.push_back(name + "=" + value);
  for (auto& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

TempDrives::TempDrives() {
  std::string pattern = (fs::temp_directory_path() / "quilldock-run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  top_ = pattern;
  fs::create_directories(top_ / "c" / "TEMP");
  fs::create_directories(top_ / "d");
  fs::create_directories(top_ / "home");
}

TempDrives::~TempDrives() {
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

fs::path TempDrives::root(char letter) const {
  return top_ / std::string(1, static_cast<char>(letter | 0x20));
}

fs::path TempDrives::path(char letter, const std::string& below) const { return root(letter) / below; }

void TempDrives::write(char letter, const std::string& below, const std::string& bytes) const {
  write_file(path(letter, below), bytes);
}

std::string TempDrives::read(char letter, const std::string& below) const {
  return read_file(path(letter, below));
}

bool TempDrives::exists(char letter, const std::string& below) const {
  return fs::exists(path(letter, below));
}

std::map<std::string, std::string> TempDrives::environment() const {
  std::map<std::string, std::string> env;
  env["QUILLDOCK_DRIVE_C"] = root('C').string();
  env["QUILLDOCK_DRIVE_D"] = root('D').string();
  env["HOME"] = (top_ / "home").string();
  const char* path = std::getenv("PATH");
  env["PATH"] = path ? path : "/usr/bin:/bin";
  env["LC_ALL"] = "C";
  return env;
}

namespace {

// Standard error goes into the output file unless it has a file of its own.
RunResult run_child(const fs::path& program, const std::vector<std::string>& arguments,
                    const std::string& input, const std::map<std::string, std::string>& environment,
                    const fs::path& working_directory, bool error_apart) {
  char input_name[] = "/tmp/quilldock-input-XXXXXX";
  char output_name[] = "/tmp/quilldock-output-XXXXXX";
  char error_name[] = "/tmp/quilldock-error-XXXXXX";
  int input_fd = mkstemp(input_name);
  int output_fd = mkstemp(output_name);
  int error_fd = error_apart ? mkstemp(error_name) : output_fd;
  if (input_fd < 0 || output_fd < 0 || error_fd < 0) throw std::runtime_error("mkstemp failed");
  if (write(input_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("writing the replies failed");
  lseek(input_fd, 0, SEEK_SET);

  ExecEnvironment exec_environment(environment);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    dup2(input_fd, 0);
    dup2(output_fd, 1);
    dup2(error_fd, 2);
    if (chdir(working_directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), exec_environment.envp());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(input_fd);
  close(output_fd);
  if (error_apart) close(error_fd);

  RunResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = read_file(output_name);
  unlink(input_name);
  unlink(output_name);
  if (error_apart) {
    result.error = read_file(error_name);
    unlink(error_name);
  }
  return result;
}

}  // namespace

RunResult run_scripted(const fs::path& program, const std::string& input,
                       const std::map<std::string, std::string>& environment,
                       const fs::path& working_directory) {
  return run_child(program, {}, input, environment, working_directory, false);
}

RunResult run_with_arguments(const fs::path& program, const std::vector<std::string>& arguments,
                             const std::string& input, const std::map<std::string, std::string>& environment,
                             const fs::path& working_directory) {
  return run_child(program, arguments, input, environment, working_directory, true);
}

}  // namespace tests
