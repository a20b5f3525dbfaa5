// The programs that quilldock starts never outlive it: killed with SIGKILL (no code of its own
// runs then), the interpreter it started, the adapter that started from there and the program
// the adapter runs all end with it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/background_run.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// An upload with a description to view; the view's unzip is a stand-in found first on PATH that
// writes its process id and then waits (as a view of a ZIP bomb goes on writing).
class RunChildren : public ::testing::Test {
 protected:
  void SetUp() override {
    make_archive(drives.path('C', "UPLOADS"), "GAME.ZIP", "A game\r\n");
    fs::path tools = drives.path('C', "TOOLS");
    fs::create_directories(tools);
    pid_file = drives.path('C', "UNZIP.PID");
    write_file(tools / "unzip", "#!/bin/sh\necho $$ > \"" + pid_file.string() + ".new\"\nmv \"" +
                                    pid_file.string() + ".new\" \"" + pid_file.string() +
                                    "\"\nexec sleep 600\n");
    fs::permissions(tools / "unzip", fs::perms(0755));
    environment = drives.environment();
    environment["PATH"] = tools.string() + ":" + environment["PATH"];
  }

  pid_t viewer() {
    if (!eventually([&] { return fs::exists(pid_file); })) return -1;
    return std::stoi(read_file(pid_file));
  }

  TempDrives drives;
  fs::path pid_file;
  std::map<std::string, std::string> environment;
};

TEST_F(RunChildren, EndWithAQuilldockKilledWithSigkill) {
  BackgroundRun run(built_program("quilldock"), replies({"C:\\UPLOADS", "y"}), environment,
                    drives.path('C', "TEMP"), {.user = std::nullopt, .keep_input_open = true});
  pid_t view = viewer();
  ASSERT_GT(view, 0) << "the view did not start\n" << run.output();
  run.send_signal(SIGKILL);
  ASSERT_EQ(run.wait_for_exit(), 128 + SIGKILL);
  EXPECT_TRUE(eventually([&] { return process_gone(view); })) << "the view's program outlived the run";
}

}  // namespace
}  // namespace tests
