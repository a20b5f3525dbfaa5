// The programs that quilldock starts never outlive it: killed with SIGKILL (no code of its own
// runs then), the interpreter it started, the adapter that started from there and the program
// the adapter runs all end with it.
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/background_run.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// A script that starts with `lines`, then writes its process id into `pid_file` (whole, by a
// rename) and goes on with `then`.
void write_script(const fs::path& script, const std::string& lines, const fs::path& pid_file,
                  const std::string& then) {
  std::string pid = "\"";
  pid += pid_file.string();
  pid += '"';
  std::string text = "#!/bin/sh\n";
  for (const std::string& part :
       {lines, "echo $$ > " + pid + ".new\n", "mv " + pid + ".new " + pid + "\n", then})
    text += part;
  write_file(script, text);
  fs::permissions(script, fs::perms(0755));
}

// The process id that a script wrote, once it is there; -1 when it never comes.
pid_t pid_written_to(const fs::path& pid_file) {
  if (!eventually([&] { return fs::exists(pid_file); })) return -1;
  return std::stoi(read_file(pid_file));
}

// An upload with a description to view; the view's unzip is a stand-in found first on PATH that
// writes its process id and then waits (as a view of a ZIP bomb goes on writing).
class RunChildren : public ::testing::Test {
 protected:
  void SetUp() override {
    make_archive(drives.path('C', "UPLOADS"), "GAME.ZIP", "A game\r\n");
    fs::path tools = drives.path('C', "TOOLS");
    fs::create_directories(tools);
    pid_file = drives.path('C', "UNZIP.PID");
    write_script(tools / "unzip", "", pid_file, "exec sleep 600\n");
    environment = drives.environment();
    environment["PATH"] = tools.string() + ":" + environment["PATH"];
  }

  TempDrives drives;
  fs::path pid_file;
  std::map<std::string, std::string> environment;
};

TEST_F(RunChildren, EndWithAQuilldockKilledWithSigkill) {
  BackgroundRun run(built_program("quilldock"), replies({"C:\\UPLOADS", "y"}), environment,
                    drives.path('C', "TEMP"), {.keep_input_open = true});
  pid_t view = pid_written_to(pid_file);
  ASSERT_GT(view, 0) << "the view did not start\n" << run.output();
  run.send_signal(SIGKILL);
  ASSERT_EQ(run.wait_for_exit(), 128 + SIGKILL);
  EXPECT_TRUE(eventually([&] { return process_gone(view); })) << "the view's program outlived the run";
}

// A stop from outside ends the run whatever its command does: here the command (a command line
// that names D:\SLOW) is stopped with SIGSTOP, holds the terminal where there is one, and
// ignores SIGTERM.
class StoppedCommand : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    drives.write('C', "UPLOADS/F000.TXT", "first\r\n");
    fs::create_directories(drives.path('D', "SLOW"));
    fs::path script = drives.path('C', "SLOW.SH");
    pid_file = drives.path('C', "COMMAND.PID");
    write_script(script,
                 "case \"$2\" in *SLOW*) ;; *) exec \"" + built_program("command").string() +
                     "\" \"$@\";; esac\ntrap '' TERM\n",
                 pid_file, "while :; do sleep 1; done\n");
    environment = drives.environment();
    environment["COMSPEC"] = script.string();
  }

  TempDrives drives;
  fs::path pid_file;
  std::map<std::string, std::string> environment;
};

TEST_P(StoppedCommand, StillLetsSigtermEndTheRun) {
  const std::string turn = replies({"C:\\UPLOADS", "y", "D:\\SLOW", "1"});
  std::unique_ptr<BackgroundRun> scripted;
  std::unique_ptr<TerminalRun> on_terminal;
  if (GetParam()) {
    on_terminal = std::make_unique<TerminalRun>(built_program("quilldock"), std::vector<std::string>{},
                                                environment, drives.path('C', "TEMP"));
    for (const char* reply : {"C:\\UPLOADS", "y", "D:\\SLOW", "1"}) {
      ASSERT_TRUE(on_terminal->wait_for_key_wait()) << on_terminal->screen_text();
      on_terminal->type(reply);
      on_terminal->press(TerminalKey::enter);
    }
  } else {
    scripted =
        std::make_unique<BackgroundRun>(built_program("quilldock"), turn, environment,
                                        drives.path('C', "TEMP"), BackgroundOptions{.keep_input_open = true});
  }
  pid_t slow = pid_written_to(pid_file);
  ASSERT_GT(slow, 0) << "the command did not start";
  ASSERT_EQ(::kill(slow, SIGSTOP), 0);
  std::optional<int> status;
  if (scripted) {
    scripted->send_signal(SIGTERM);
    status = scripted->wait_for_exit();
  } else {
    on_terminal->send_signal(SIGTERM);
    status = on_terminal->wait_for_exit();
  }
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(eventually([&] { return process_gone(slow); })) << "the stopped command was left";
}

INSTANTIATE_TEST_SUITE_P(Runs, StoppedCommand, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "OnTheTerminal" : "Scripted");
});

}  // namespace
}  // namespace tests
