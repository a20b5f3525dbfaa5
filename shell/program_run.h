// For the tests: the built interpreter and PKUNZIP run as separate processes on drives of their own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell::testing {

struct Run {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct RunSettings {
  std::filesystem::path working_directory;
  std::map<std::string, std::string> environment;  // added to (or replacing in) the test's own
  std::optional<rlim_t> file_size_limit;           // bytes, for a disk that fills up
};

inline std::filesystem::path built_program(const std::string& name) {
  const char* build = std::getenv("QD_BUILD_DIR");
  std::filesystem::path folder =
      build ? std::filesystem::path(build)
            : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  return folder / "libexec" / "quilldock" / name;
}

inline std::string read_all(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

inline Run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const RunSettings& settings) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : settings.environment) environment[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);

  std::vector<std::string> strings{program.string()};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : strings) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& text : entries) envp.push_back(text.data());
  envp.push_back(nullptr);

  // Output into files, so that a large output cannot block the child on a full pipe.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!settings.working_directory.empty() && ::chdir(settings.working_directory.c_str()) != 0) _exit(126);
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, 0);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    if (settings.file_size_limit) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      rlimit limit{*settings.file_size_limit, *settings.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Run run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::rewind(out);
  std::rewind(err);
  run.output = read_all(::fileno(out));
  run.errors = read_all(::fileno(err));
  std::fclose(out);
  std::fclose(err);
  return run;
}

// COMMAND /C and the line, on the given drive C: with the working directory at its root.
inline Run run_interpreter(const std::filesystem::path& drive_c, const std::string& line,
                           RunSettings settings = {}) {
  if (settings.working_directory.empty()) settings.working_directory = drive_c;
  settings.environment.emplace("QUILLDOCK_DRIVE_C", drive_c.string());
  settings.environment.emplace("TZ", "UTC");
  return run_program(built_program("command"), {"/C", line}, settings);
}

}  // namespace shell::testing
