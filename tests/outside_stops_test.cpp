// Stops from outside (SIGTERM, SIGHUP, SIGINT, a closed terminal) at a prompt, between two turns,
// while a command runs, and half way through tollsum: the run ends at once with 128 plus the
// signal, the terminal is given back, a running command and its process group are ended, and
// every file holds the whole lines written before the stop.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/background_run.h"
#include "tests/file_lines.h"
#include "tests/scripted_run.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string add_question = "Do you wish to add this file to the database ";

struct Stop {
  const char* name;
  int signal;  // 0: the terminal is closed, which the program takes as a hangup
};

const Stop signals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
const Stop terminal_stops[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"ClosedTerminal", 0}};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

std::string stop_name(const ::testing::TestParamInfo<Stop>& info) { return info.param.name; }

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++found;
  return found;
}

// Two uploads, F000.TXT and F001.TXT, and D:\IN to copy them into. A command line that names
// D:\SLOW is run by a slow interpreter: it starts a sleeping grandchild, writes both process ids
// into C:\CHILD.PID, and waits.
class StopFixture : public ::testing::TestWithParam<Stop> {
 protected:
  void SetUp() override {
    drives.write('C', "UPLOADS/F000.TXT", "first\r\n");
    drives.write('C', "UPLOADS/F001.TXT", "second\r\n");
    fs::create_directories(drives.path('D', "IN"));
    fs::create_directories(drives.path('D', "SLOW"));
    fs::path script = drives.path('C', "SLOW.SH");
    fs::path pids = drives.path('C', "CHILD.PID");
    write_file(script, "#!/bin/sh\ncase \"$2\" in *SLOW*) ;; *) exec \"" + built_program("command").string() +
                           "\" \"$@\";; esac\nsleep 60 &\necho \"$$ $!\" > \"" + pids.string() +
                           ".new\"\nmv \"" + pids.string() + ".new\" \"" + pids.string() + "\"\nwait\n");
    fs::permissions(script, fs::perms(0755));
    environment = drives.environment();
    environment["COMSPEC"] = script.string();
  }

  // The interpreter and its grandchild, once the slow command has started.
  std::vector<pid_t> slow_command_processes() {
    std::vector<pid_t> pids;
    if (!eventually([&] { return drives.exists('C', "CHILD.PID"); })) return pids;
    std::string text = drives.read('C', "CHILD.PID");
    std::size_t blank = text.find(' ');
    pids.push_back(std::stoi(text.substr(0, blank)));
    pids.push_back(std::stoi(text.substr(blank + 1)));
    return pids;
  }

  void expect_first_turn_kept() {
    EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), work_line("F000.TXT", "D:\\IN", 1, 5));
    EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), cost_line("F000.TXT", 5));
  }

  TempDrives drives;
  std::map<std::string, std::string> environment;
};

const std::string first_turn = "C:\\UPLOADS\r\ny\r\nD:\\IN\r\n1\r\ny\r\n5\r\n";

// --- Scripted runs: the replies come through a pipe that stays open, as from a sysop's script
// that has not finished; a stop must not wait for more of it.

using ScriptedStop = StopFixture;

TEST_P(ScriptedStop, AtThePromptEndsAtOnceWithoutAReport) {
  const Stop& stop = GetParam();
  BackgroundRun run(built_program("quilldock"), "", environment, drives.path('C', "TEMP"),
                    {.keep_input_open = true});
  ASSERT_TRUE(run.wait_for_output("Where are the files (drive\\dir) located ? ")) << run.output();
  run.send_signal(stop.signal);
  EXPECT_EQ(run.wait_for_exit(), 128 + stop.signal) << "still waiting for replies\n" << run.output();
  EXPECT_EQ(run.output().find(" in module "), std::string::npos) << run.output();
  EXPECT_FALSE(drives.exists('C', "TEMP/FILELIST.BBS")) << "no command was run";
}

TEST_P(ScriptedStop, BetweenTwoTurnsKeepsTheFinishedTurn) {
  const Stop& stop = GetParam();
  BackgroundRun run(built_program("quilldock"), first_turn, environment, drives.path('C', "TEMP"),
                    {.keep_input_open = true});
  ASSERT_TRUE(eventually([&] { return occurrences(run.output(), add_question) == 2; })) << run.output();
  run.send_signal(stop.signal);
  EXPECT_EQ(run.wait_for_exit(), 128 + stop.signal) << run.output();
  expect_first_turn_kept();
  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"), "\r\n\r\nF000.TXT\r\nF001.TXT\r\n");
}

TEST_P(ScriptedStop, WhileACommandRunsEndsItAndItsGroup) {
  const Stop& stop = GetParam();
  BackgroundRun run(built_program("quilldock"), first_turn + "y\r\nD:\\SLOW\r\n2\r\n", environment,
                    drives.path('C', "TEMP"), {.keep_input_open = true});
  std::vector<pid_t> command = slow_command_processes();
  ASSERT_EQ(command.size(), 2u) << "the slow command did not start\n" << run.output();
  run.send_signal(stop.signal);
  EXPECT_EQ(run.wait_for_exit(), 128 + stop.signal) << run.output();
  for (pid_t pid : command)
    EXPECT_TRUE(eventually([&] { return process_gone(pid); })) << "left running: " << pid;
  expect_first_turn_kept();
}

INSTANTIATE_TEST_SUITE_P(Signals, ScriptedStop, ::testing::ValuesIn(signals), stop_name);

// tollsum answers a stop between two lines: the cost file holds whole lines only, each right,
// the first ones of the full result.
TEST(TollsumStop, HalfWayKeepsWholeLinesOnly) {
  TempDrives drives;
  constexpr int lines = 400000;  // long enough that the stop lands while it still reads
  std::string work, costs;
  work.reserve(lines * 47);
  costs.reserve(lines * 18);
  for (int i = 0; i < lines; ++i) {
    std::string name = "F" + std::to_string(100000 + i) + ".ZIP";
    work += work_line(name, "D:\\IN", 3, i % 997);
    costs += cost_line(name, i % 997);
  }
  drives.write('C', "TEMP/WORKFILE.DAT", work);
  BackgroundRun run(built_program("tollsum"), "", drives.environment(), drives.root('C'));
  fs::path cost_file = drives.path('C', "TEMP/COSTFILE.DAT");
  // The first buffer written out shows the run under way.
  ASSERT_TRUE(eventually([&] {
    std::error_code none;
    return fs::file_size(cost_file, none) > 0 && !none;
  })) << run.output();
  run.send_signal(SIGTERM);
  ASSERT_EQ(run.wait_for_exit(), 128 + SIGTERM) << "the run ended before the stop reached it\n"
                                                << run.output();
  std::string kept = read_file(cost_file);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), costs.size());
  EXPECT_TRUE(kept.ends_with("\r\n")) << "half a line at the end";
  EXPECT_EQ(costs.compare(0, kept.size(), kept), 0) << "not the first lines of the full result";
}

// --- On the terminal: the same stops, and the terminal given back each time.

class TerminalStop : public StopFixture {
 protected:
  // The first turn answered whole (with the cost 5), up to the second turn's add question.
  void start() {
    run = std::make_unique<TerminalRun>(built_program("quilldock"), std::vector<std::string>{}, environment,
                                        drives.path('C', "TEMP"));
    answer("Where are the files (drive\\dir) located ", "C:\\UPLOADS");
    answer(add_question, "y");
    answer("COPY File to what filepath (DRIVE:\\DIR)..", "D:\\IN");
    answer("What is the WILDCAT Area Number matching this filepath", "1");
    answer("Do you wish to place a 'cost' on this file (Y\\N) ", "y");
    answer("What is the 'cost' to download this file ", "5");
    // The cost clears the screen: once the first turn's questions are gone from it, the add
    // question on it is the second turn's.
    ASSERT_TRUE(run->wait_until([&] {
      std::string shown = run->screen_text();
      return shown.find("COPY File to what filepath") == std::string::npos &&
             shown.find(add_question + "?") != std::string::npos;
    })) << run->screen_text();
  }

  // Waits for the question on the screen, then types the reply.
  void answer(const std::string& question, const std::string& reply) {
    ASSERT_TRUE(wait_for_screen(question + "?")) << run->screen_text();
    run->type(reply);
    run->press(TerminalKey::enter);
  }

  bool wait_for_screen(const std::string& text) {
    return run->wait_until([&] { return run->screen_text().find(text) != std::string::npos; });
  }

  void stop_and_expect_the_terminal_given_back() {
    const Stop& stop = GetParam();
    if (stop.signal == 0) {
      run->close_terminal();
    } else {
      run->send_signal(stop.signal);
    }
    std::optional<int> status = run->wait_for_exit();
    EXPECT_EQ(status, 128 + (stop.signal == 0 ? SIGHUP : stop.signal)) << run->screen_text();
    if (stop.signal == 0) return;  // nothing reads the terminal any more
    EXPECT_FALSE(run->alternate_screen());
    EXPECT_TRUE(run->cursor_visible());
    EXPECT_EQ(run->received().find(" in module "), std::string::npos);
  }

  std::unique_ptr<TerminalRun> run;
};

TEST_P(TerminalStop, BetweenTwoTurns) {
  start();
  stop_and_expect_the_terminal_given_back();
  expect_first_turn_kept();
}

TEST_P(TerminalStop, WhileACommandRuns) {
  start();
  answer(add_question, "y");
  answer("COPY File to what filepath (DRIVE:\\DIR)..", "D:\\SLOW");
  answer("What is the WILDCAT Area Number matching this filepath", "2");
  std::vector<pid_t> command = slow_command_processes();
  ASSERT_EQ(command.size(), 2u) << run->screen_text();
  stop_and_expect_the_terminal_given_back();
  for (pid_t pid : command)
    EXPECT_TRUE(eventually([&] { return process_gone(pid); })) << "left running: " << pid;
  expect_first_turn_kept();
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalStop, ::testing::ValuesIn(terminal_stops), stop_name);

}  // namespace
}  // namespace tests
