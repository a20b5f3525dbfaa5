#include "console/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/console_io.h"
#include "console/environment.h"
#include "console/failure.h"
#include "dosfs/drives.h"
#include "platform/file_system.h"
#include "platform/stop_signals.h"
#include "testing/child_run.h"
#include "testing/console_errors.h"
#include "testing/console_files.h"
#include "testing/environment_setting.h"
#include "testing/fake_console.h"
#include "testing/fake_environment.h"
#include "testing/files.h"
#include "testing/scratch_folder.h"

namespace console {
namespace {

using platform::Refusal;

// ---- delete_matching on real files ----

class HostDeleteTest : public ::testing::Test {
 protected:
  // Asks the host directly, by the host's own spelling, so that a mistake in the DOS name mapping
  // cannot hide itself.
  bool exists(const std::string& relative) { return std::filesystem::exists(scratch.path() / relative); }

  UsingScratchDrive drive;
  // Refers into drive, which therefore has to be declared first.
  test_support::ScratchFolder& scratch = drive.scratch;
};

TEST_F(HostDeleteTest, DeletesOrdinaryMatchingFilesOnly) {
  scratch.file("temp/a.diz", "a");
  scratch.file("temp/B.DIZ", "b");
  scratch.file("temp/c.txt", "c");
  scratch.file("temp/.hidden.diz", "h");
  scratch.folder("temp/dir.diz");
  scratch.file("temp/sub/d.diz", "d");

  // With no folder in the pattern, the search is in temp. B.DIZ goes too, because matching ignores
  // case.
  delete_matching("*.diz");

  EXPECT_FALSE(exists("temp/a.diz"));
  EXPECT_FALSE(exists("temp/B.DIZ"));
  EXPECT_TRUE(exists("temp/c.txt"));
  EXPECT_TRUE(exists("temp/.hidden.diz"));
  EXPECT_TRUE(exists("temp/dir.diz"));
  EXPECT_TRUE(exists("temp/sub/d.diz"));
}

TEST_F(HostDeleteTest, NoMatchIsFileNotFound) {
  scratch.folder("temp/only.diz");  // a directory never counts as a match
  scratch.file("temp/.x.diz");
  struct Case {
    const char* pattern;
    int error;
  };
  for (const Case& c : {Case{"*.DIZ", 53}, Case{"C:\\TEMP\\NONE.TXT", 53}, Case{"C:\\MISSING\\*.*", 53},
                        Case{"C:\\TEMP\\A\"B.TXT", 64}}) {
    EXPECT_EQ(error_of([&] { delete_matching(c.pattern); }), c.error) << c.pattern;
  }
}

TEST_F(HostDeleteTest, FileOpenOnAChannelIsNotDeleted) {
  scratch.file("temp/files.bbs", "x");
  open_channel("C:\\TEMP\\FILES.BBS", 3, Mode::input);
  // The open check uses the name that the search found, so a pattern in another case does not slip
  // past the channel's file.
  EXPECT_EQ(error_of([] { delete_matching("c:\\temp\\files.*"); }), 55);
  EXPECT_TRUE(exists("temp/files.bbs"));
  // With the channel closed the same pattern succeeds, which shows that the channel was what held
  // the file.
  close_channel({3});
  delete_matching("c:\\temp\\files.*");
  EXPECT_FALSE(exists("temp/files.bbs"));
}

TEST_F(HostDeleteTest, ReadOnlyFolderIsAnAccessError) {
  scratch.file("temp/locked/a.txt");
  std::filesystem::path locked = scratch.path() / "temp/locked";
  chmod(locked.c_str(), 0555);
  // In a copy of the test program without root's overrides of permission bits, which root has.
  test_support::ChildRun copy("delete in a read-only folder", [] {
    if (!test_support::drop_permission_overrides()) return 125;
    return error_of([] { delete_matching("LOCKED\\*.TXT"); });
  });
  int error = copy.finish();
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(error, 75);
  EXPECT_TRUE(exists("temp/locked/a.txt"));
}

// ---- delete_matching's order and refusals, with the files in memory ----

class ArrangedDeleteTest : public ::testing::Test {
 protected:
  ArrangedDeleteTest() {
    files.make_folders("/c/TEMP");
    arrange();
  }
  void arrange() {
    for (const char* name : {"/c/TEMP/A.DIZ", "/c/TEMP/B.DIZ", "/c/TEMP/C.DIZ"}) files.put(name, "x");
  }
  bool exists(const char* name) { return files.has(name); }

  UsingMemoryFiles memory;
  MemoryFileService& files = memory.files;
};

// The second file is refused: the first stays deleted, the third is never reached.
TEST_F(ArrangedDeleteTest, RefusedDeletionStopsWhereItIsAndKeepsEarlierDeletions) {
  struct Case {
    Refusal refusal;
    int error;
  };
  const Case cases[] = {
      {Refusal::access_denied, 75}, {Refusal::file_not_found, 53}, {Refusal::sharing_violation, 53},
      {Refusal::other, 53},         {Refusal::not_ready, 71},      {Refusal::write_protected, 70},
  };
  for (const Case& c : cases) {
    arrange();
    files.refusals.clear();
    files.refuse(MemoryFileService::Call::delete_file, "/c/TEMP/B.DIZ", c.refusal);
    EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ"); }), c.error) << static_cast<int>(c.refusal);
    EXPECT_FALSE(exists("/c/TEMP/A.DIZ"));
    EXPECT_TRUE(exists("/c/TEMP/B.DIZ"));
    EXPECT_TRUE(exists("/c/TEMP/C.DIZ"));
  }
}

TEST_F(ArrangedDeleteTest, OpenFileStopsTheDeletionAfterTheEarlierOnes) {
  open_channel("C:\\TEMP\\B.DIZ", 7, Mode::input);
  EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ"); }), 55);
  EXPECT_FALSE(exists("/c/TEMP/A.DIZ"));
  EXPECT_TRUE(exists("/c/TEMP/B.DIZ"));
  EXPECT_TRUE(exists("/c/TEMP/C.DIZ"));
}

// The search's folder cannot be listed, as on a drive that is not ready.
TEST_F(ArrangedDeleteTest, SearchOnADriveThatIsNotReadyIsADeviceError) {
  files.refuse(MemoryFileService::Call::list, "/c/TEMP", Refusal::not_ready);
  EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ"); }), 71);
  EXPECT_TRUE(exists("/c/TEMP/A.DIZ"));
}

// ---- run_command, with the program starter and the rest of the environment faked ----

using test_support::FakeEnvironment;
using test_support::FakeProgramStarter;

// Begins with a slash, so run_command takes it as a host path and passes it on without looking for
// it.
constexpr const char* interpreter = "/opt/bbs/command";

// Without a terminal: the interpreter writes straight to our standard output.
class RunCommandTest : public ::testing::Test {
 protected:
  RunCommandTest() { fake.variable_entries = {"COMSPEC=" + std::string(interpreter), "QD_PROBE=seen"}; }
  // Runs the command; gives the error number, 0 for none.
  int run(const Text& command) {
    return error_of([&] { run_command(command); });
  }
  // Expects exactly one recorded call, so a loop has to clear the calls before each run. The
  // reference is good only until the next clear.
  const platform::ProgramCall& started() {
    EXPECT_EQ(fake.starter.calls.size(), 1u);
    EXPECT_EQ(fake.starter.calls.back().way, FakeProgramStarter::Way::inherited_output);
    return fake.starter.calls.back().call;
  }

  FakeEnvironment fake;
  // Declared after fake, so that it ends first, while the environment it was given still exists.
  UsingEnvironment using_{fake};
};

TEST_F(RunCommandTest, CommandReachesTheInterpreterAsOneArgument) {
  struct Case {
    Text command;
    int error;
    std::vector<std::string> arguments;
  };
  const Text longest(124, 'x');
  const Case cases[] = {
      {"DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS", 0, {"/C", "DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS"}},
      {"COPY a;b $(x) `y` |z", 0, {"/C", "COPY a;b $(x) `y` |z"}},
      {"", 0, {}},  // the interpreter with no command serves the operator until left
      {longest, 0, {"/C", longest}},
  };
  for (const Case& c : cases) {
    fake.starter.calls.clear();
    EXPECT_EQ(run(c.command), c.error) << c.command;
    const platform::ProgramCall& call = started();
    EXPECT_EQ(call.program, interpreter) << c.command;
    EXPECT_EQ(call.arguments, c.arguments) << c.command;
    // The program's own environment, as it stands, and the channel that the command reports on.
    std::vector<std::string> expected = fake.variable_entries;
    expected.push_back("QUILLDOCK_REPORT_FD=3");
    EXPECT_EQ(call.environment, expected) << c.command;
    EXPECT_GE(call.report_channel, 0) << c.command;
  }
  // One character more is refused before anything starts.
  fake.starter.calls.clear();
  EXPECT_EQ(run(longest + "x"), 5);
  EXPECT_TRUE(fake.starter.calls.empty());
}

TEST_F(RunCommandTest, WithoutComspecOurOwnInterpreterBesideTheProgramRuns) {
  // XCOMSPEC contains the key but does not begin with it, so it must not be taken for COMSPEC.
  fake.variable_entries = {"PATH=/usr/bin:/bin", "XCOMSPEC=/not/this"};
  EXPECT_EQ(run("DIR"), 0);
  EXPECT_EQ(started().program, fake.helpers / "command");
}

TEST_F(RunCommandTest, ComspecAsADosPathIsFoundThroughTheDrives) {
  test_support::ScratchFolder scratch;
  std::filesystem::path named = scratch.file("BIN/COMMAND.COM", "");
  fake.drive_map = dosfs::Drives({{"QUILLDOCK_DRIVE_C", scratch.path().string()}});
  // Spelt in lower case and with forward slashes too: DOS names are case-blind.
  for (std::string value : {"C:\\BIN\\COMMAND.COM", "c:/bin/command.com"}) {
    fake.starter.calls.clear();
    fake.variable_entries = {"COMSPEC=" + value};
    EXPECT_EQ(run("TYPE X"), 0) << value;
    EXPECT_EQ(started().program, named) << value;
  }
}

TEST_F(RunCommandTest, InterpreterThatCannotBeStartedIsIllegalFunctionCall) {
  test_support::ScratchFolder scratch;
  fake.drive_map = dosfs::Drives({{"QUILLDOCK_DRIVE_C", scratch.path().string()}});
  struct Case {
    std::string comspec;
    Refusal refused;  // what starting it gives
    int error;
  };
  const Case cases[] = {
      {"/opt/bbs/missing", Refusal::file_not_found, 5},
      {"/opt/bbs/command", Refusal::no_memory, 7},
      {"", Refusal::none, 5},  // none of these is started at all
      {"C:\\NO\\SUCH.COM", Refusal::none, 5},
      {"C:\\BAD\"NAME", Refusal::none, 5},
  };
  for (const Case& c : cases) {
    fake.variable_entries = {"COMSPEC=" + c.comspec};
    fake.starter.end.started = platform::Status(c.refused);
    fake.starter.calls.clear();
    EXPECT_EQ(run("DIR"), c.error) << c.comspec;
    EXPECT_EQ(fake.starter.calls.size(), c.refused == Refusal::none ? 0u : 1u) << c.comspec;
  }
}

TEST_F(RunCommandTest, ResultOfTheCommandIsNotExamined) {
  // run_command looks at the failure and the stop signal of the ended program; a status other than
  // 0 raises nothing.
  fake.starter.end.status = 3;
  EXPECT_EQ(run("DIR"), 0);
}

TEST_F(RunCommandTest, StopWhileTheInterpreterRunsEndsTheRunAsAStop) {
  fake.starter.end.stop_signal = SIGTERM;
  // Stays 0 if nothing is thrown, so the last check also proves that the stop came out as an
  // exception.
  int stopped = 0;
  try {
    run_command("DIR");
  } catch (const OutsideStop& stop) {
    stopped = stop.signal;
  }
  EXPECT_EQ(stopped, SIGTERM);
}

// ---- run_command on the screen ----

platform::Key character(char c) { return {platform::KeyKind::character, static_cast<std::uint8_t>(c)}; }

std::string row_text(int row) { return trimmed_row(screen(), row); }

class ScreenCommandTest : public RunCommandTest {
 protected:
  ScreenCommandTest() {
    // Must be set before the console starts, which asks for its terminal just once. The base
    // fixture's using_ was made while this was not yet set, so a second start is needed.
    fake.on_terminal = true;
    on_terminal_.emplace(fake);  // the console started afresh, on the fake terminal
  }
  // Runs the command, with the interpreter writing these bytes.
  void run_writing(const std::string& bytes) {
    fake.starter.output = {bytes};
    run_command("CMD");
  }

  // Optional, so that it can be made in the constructor's body. As a member of the derived class
  // it ends before using_, and the two are undone in reverse order.
  std::optional<UsingEnvironment> on_terminal_;
  // Hides the function console::terminal() inside these tests.
  FakeTerminal& terminal = fake.fake_terminal;
};

TEST_F(ScreenCommandTest, OutputGoesIntoTheScreenByTheConsoleRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> top_rows;
    int row, column;
  };
  // Worked through: after "AB\r" the C overwrites the A and leaves the cursor on column 2. The tab
  // moves from column 2 to 9, so b ends on 10. Of 85 x's, 80 fill the first row and 5 the second.
  // The escape sequence clears nothing: its bytes and the two around it are 6 glyphs, ending on
  // column 7.
  const Case cases[] = {
      {"carriage return", "AB\rC", {"CB"}, 1, 2},
      {"line feed as on a terminal", "one\ntwo", {"one", "two"}, 2, 4},
      {"tab to the next multiple of 8", "a\tb", {"a       b"}, 1, 10},
      {"backspace", "abc\bX", {"abX"}, 1, 4},
      {"wrap past column 80", std::string(85, 'x'), {std::string(80, 'x'), "xxxxx"}, 2, 6},
      {"other bytes are glyphs", "\x01\x1b[2J\xdb", {"\x01\x1b[2J\xdb"}, 1, 7},
  };
  for (const Case& c : cases) {
    UsingEnvironment afresh(fake);  // a cleared screen for each case
    run_writing(c.bytes);
    for (std::size_t i = 0; i < c.top_rows.size(); ++i) {
      EXPECT_EQ(row_text(static_cast<int>(i) + 1), c.top_rows[i]) << c.what;
    }
    // The row below must be blank, or the output ran on further than expected.
    EXPECT_EQ(row_text(static_cast<int>(c.top_rows.size()) + 1), "") << c.what;
    EXPECT_EQ(screen().row(), c.row) << c.what;
    EXPECT_EQ(screen().column(), c.column) << c.what;
    // What the operator sees is the screen model after the command.
    EXPECT_TRUE(terminal.last_shown == screen().grid()) << c.what;
  }
  // Each run went to a terminal of its own.
  for (const FakeProgramStarter::Call& call : fake.starter.calls)
    EXPECT_EQ(call.way, FakeProgramStarter::Way::pseudo_terminal);
}

TEST_F(ScreenCommandTest, LongOutputScrollsRowsOneTo24) {
  screen().move_to(25, 1);
  screen().put_text("status row");
  screen().move_to(1, 1);
  std::string lines;
  // The line end after L30 asks for row 31, but scrolling stops at row 24, so 7 lines leave at the
  // top: L8 comes first, L30 stands on row 23 and row 24 is empty. Row 25 takes no part.
  for (int i = 1; i <= 30; ++i) lines += "L" + std::to_string(i) + "\r\n";
  run_writing(lines);
  EXPECT_EQ(row_text(1), "L8");
  EXPECT_EQ(row_text(23), "L30");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(row_text(25), "status row");
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(ScreenCommandTest, OutputEndingOnRow25IsFollowedByALineEnd) {
  screen().move_to(3, 1);
  screen().put_text("kept");
  screen().move_to(25, 1);
  // The bytes contain no line end; it comes from after_command, which run_on_screen calls once the
  // program has ended.
  run_writing("ab");
  EXPECT_EQ(row_text(25), "ab");
  EXPECT_EQ(row_text(2), "kept");  // rows 1 to 24 moved up by one
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);

  // Elsewhere the cursor stays where the output left it.
  screen().move_to(10, 1);
  run_writing("ab");
  EXPECT_EQ(screen().row(), 10);
  EXPECT_EQ(screen().column(), 3);
}

TEST_F(ScreenCommandTest, ChildSeesADumbTerminal) {
  fake.variable_entries = {"COMSPEC=" + std::string(interpreter), "TERM=xterm-256color", "HOME=/home/sysop"};
  run_writing("");
  EXPECT_EQ(fake.starter.calls.back().call.environment,
            (std::vector<std::string>{"COMSPEC=" + std::string(interpreter), "HOME=/home/sysop",
                                      "QUILLDOCK_REPORT_FD=3", "TERM=dumb"}));
}

TEST_F(ScreenCommandTest, BellIsSentAsABeep) {
  // The bell takes up no cell, so b lands right after a. The output handler asks for a due beep
  // after writing the bytes.
  run_writing("a\ab");
  EXPECT_EQ(row_text(1), "ab");
  EXPECT_EQ(terminal.beeps, 1);
}

// The keys reach the child as a plain terminal sends them; Ctrl-C and Ctrl-Break as its
// interrupt character (never a signal of ours), the end of input as Ctrl-D.
TEST_F(ScreenCommandTest, KeysReachTheChild) {
  terminal.keys = {character('h'),
                   character('i'),
                   {platform::KeyKind::backspace},
                   character('o'),
                   {platform::KeyKind::enter},
                   {platform::KeyKind::break_key},
                   {platform::KeyKind::tab},
                   {platform::KeyKind::end_of_input}};
  run_writing("ready");
  // The escape \x7f stops before the o, which is no hexadecimal digit. A letter from a to f in
  // that place would be read as part of it.
  EXPECT_EQ(fake.starter.keys_received, "hi\x7fo\r\x03\t\x04");
}

TEST_F(ScreenCommandTest, StopKeyEndsTheChildAndTheRun) {
  // A stop comes in among the keys. The keys handler passes its signal on without any bytes for
  // the child, and run_command throws it after the program has ended.
  terminal.keys = {{platform::KeyKind::stop, 0, SIGHUP}};
  int stopped = 0;
  try {
    run_writing("ready");
  } catch (const OutsideStop& stop) {
    stopped = stop.signal;
  }
  EXPECT_EQ(stopped, SIGHUP);
}

TEST_F(ScreenCommandTest, InterpreterThatCannotBeStartedIsIllegalFunctionCall) {
  fake.starter.end.started = platform::Status(Refusal::access_denied);
  EXPECT_EQ(error_of([] { run_command("DIR"); }), 5);
}

// ---- run_command on the host: real interpreters started ----

using test_support::EnvironmentSetting;

// A stop from outside while the interpreter runs ends it and then ends the run as a stop.
TEST(RunCommandOnTheHost, StopWhileTheInterpreterRunsEndsTheRunAsAStop) {
  test_support::ScratchFolder scratch;
  // The script signals its parent and then becomes the sleep under the same process id. Unless the
  // stop ends it, the test waits a full minute.
  std::filesystem::path stopping =
      scratch.file("stopping.sh", "#!/bin/sh\nkill -TERM $PPID\nexec sleep 60\n");
  std::filesystem::permissions(stopping, std::filesystem::perms::owner_all);
  // The block runs in a process of its own, which keeps the signal handlers, the changed COMSPEC
  // and the signal itself away from the other tests.
  EXPECT_EXIT(
      {
        platform::install_stop_signals();
        setenv("COMSPEC", stopping.c_str(), 1);
        try {
          run_command("DIR");
        } catch (const OutsideStop& stop) {
          // The exit code carries the signal out to the check; the 0 further down would mean that
          // run_command returned as usual.
          _exit(stop.signal);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(SIGTERM), "");
}

// On the screen of a fake terminal, with the host's program starter: the child's output comes
// back through a pseudo-terminal, and a grandchild that keeps it open does not hold the command up.
TEST(RunCommandOnTheHost, OutputComesBackAndAGrandchildDoesNotHoldUpTheCommand) {
  test_support::ScratchFolder scratch;
  // The arguments are /C and the command, so $2 is "done". The sleep in the background inherits
  // the pseudo-terminal and holds it open for a minute after the script has ended.
  std::filesystem::path interpreter =
      scratch.file("screen.sh", "#!/bin/sh\nsleep 60 & printf '%s|%s' \"$2\" \"$TERM\"\n");
  std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  EnvironmentSetting comspec("COMSPEC", interpreter.string());
  FakeTerminal terminal;
  OnFakeTerminal on_terminal(terminal);
  run_command("done");
  EXPECT_EQ(trimmed_row(screen(), 1), "done|dumb");
}

}  // namespace
}  // namespace console
