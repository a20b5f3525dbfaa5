/*
 * Builds an archive by writing two members into a scratch folder and running the archiver there,
 * so the names it stores carry no directory. make_archive prepares the folder and the command;
 * run_quietly runs it and turns a non-zero exit into an exception carrying the archiver's output.
 */
#include "tests/upload_folder.h"

#include <stdexcept>
#include <vector>

#include "testing/child_run.h"
#include "testing/files.h"

namespace tests {

namespace fs = std::filesystem;

namespace {
// The archiver, found where Debian puts it, run in the folder with the test program's environment.
void run_quietly(const fs::path& directory, std::vector<std::string> arguments) {
  test_support::ChildSettings settings;
  // The first item names the program and is not passed as an argument, so the list must not be
  // empty.
  settings.arguments.assign(arguments.begin() + 1, arguments.end());
  settings.environment = test_support::own_environment();
  settings.working_directory = directory;
  test_support::ChildResult made = test_support::run_child("/usr/bin/" + arguments[0], std::move(settings));
  if (made.status != 0)
    throw std::runtime_error("making an archive failed: " + arguments[0] + ": " + made.output);
}
}  // namespace

void make_archive(const fs::path& folder, const std::string& archive, const std::string& description) {
  fs::path work = folder / (".make-" + archive);
  fs::create_directories(work);
  test_support::write_file(work / "FILE_ID.DIZ", description);
  test_support::write_file(work / "PROGRAM.EXE", "the program itself\r\n");
  // Absolute because the archiver runs inside the work folder, where a relative path would lead
  // elsewhere.
  fs::path target = fs::absolute(folder / archive);
  bool zip = archive.size() >= 3 && archive.substr(archive.size() - 3) == "ZIP";
  if (zip)
    run_quietly(work, {"zip", "-q", target.string(), "FILE_ID.DIZ", "PROGRAM.EXE"});
  else
    run_quietly(work, {"arj", "a", "-y", target.string(), "FILE_ID.DIZ", "PROGRAM.EXE"});
  fs::remove_all(work);
}

}  // namespace tests
