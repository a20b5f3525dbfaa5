#include "tests/upload_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/scripted_run.h"

namespace tests {

namespace fs = std::filesystem;

namespace {
void run_quietly(const fs::path& directory, std::vector<std::string> arguments) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "r", stdin);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("making an archive failed: " + arguments[0]);
}
}  // namespace

void make_archive(const fs::path& folder, const std::string& archive, const std::string& description) {
  fs::path work = folder / (".make-" + archive);
  fs::create_directories(work);
  write_file(work / "FILE_ID.DIZ", description);
  write_file(work / "PROGRAM.EXE", "the program itself\r\n");
  fs::path target = fs::absolute(folder / archive);
  bool zip = archive.size() >= 3 && archive.substr(archive.size() - 3) == "ZIP";
  if (zip)
    run_quietly(work, {"zip", "-q", target.string(), "FILE_ID.DIZ", "PROGRAM.EXE"});
  else
    run_quietly(work, {"arj", "a", "-y", target.string(), "FILE_ID.DIZ", "PROGRAM.EXE"});
  fs::remove_all(work);
}

}  // namespace tests
