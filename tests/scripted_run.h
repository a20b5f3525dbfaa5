// Scripted runs of the built programs: replies on standard input, the transcript from standard
// output, against drives mapped onto a temporary folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tests {

// The built program of that name: build/bin/NAME, or build/libexec/quilldock/NAME.
std::filesystem::path built_program(const std::string& name);

// A temporary folder with C: (holding TEMP) and D: mapped onto it; removed at the end.
class TempDrives {
 public:
  TempDrives();
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // The host folder of a drive letter ('C' or 'D').
  std::filesystem::path root(char letter) const;
  // The host path of a path below a drive's root, written with '/' ("TEMP/WORKFILE.DAT").
  std::filesystem::path path(char letter, const std::string& below) const;

  void write(char letter, const std::string& below, const std::string& bytes) const;
  std::string read(char letter, const std::string& below) const;
  bool exists(char letter, const std::string& below) const;

  // The environment of a run: the drives, HOME inside the folder, PATH, no COMSPEC.
  std::map<std::string, std::string> environment() const;

 private:
  std::filesystem::path top_;
};

struct RunResult {
  int exit_status = -1;  // the exit status, or 128 plus the signal that ended the program
  std::string output;    // everything written to standard output and standard error
  std::string error;     // standard error alone, from run_with_arguments; output is then stdout
};

// Runs the program with the given bytes as standard input, in the given working directory.
RunResult run_scripted(const std::filesystem::path& program, const std::string& input,
                       const std::map<std::string, std::string>& environment,
                       const std::filesystem::path& working_directory);

// The same with arguments after the program's name, and standard error kept apart from output.
RunResult run_with_arguments(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::string& input, const std::map<std::string, std::string>& environment,
                             const std::filesystem::path& working_directory);

// An environment in the form execve takes, built before a fork (so the child only calls execve).
class ExecEnvironment {
 public:
  explicit ExecEnvironment(const std::map<std::string, std::string>& environment);
  ExecEnvironment(const ExecEnvironment&) = delete;
  ExecEnvironment& operator=(const ExecEnvironment&) = delete;
  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tests
