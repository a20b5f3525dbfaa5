#include "console/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/channels.h"
#include "console/console_io.h"
#include "console/failure.h"
#include "console/failure_testing.h"
#include "console/memory_file_system.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/stop_signals.h"
#include "testing/environment_setting.h"
#include "testing/files.h"
#include "testing/redirected.h"
#include "testing/scratch_folder.h"

namespace console {
namespace {

using platform::Refusal;

using test_support::read_file;

// ---- delete_matching on real files ----

class HostDeleteTest : public ::testing::Test {
 protected:
  HostDeleteTest()
      : drives_({{"QUILLDOCK_DRIVE_C", scratch.path().string()}}),
        host_(platform::make_host_file_system(drives_)),
        working_(scratch.folder("temp")) {
    set_file_system_for_tests(host_.get());
  }
  ~HostDeleteTest() override {
    try {
      close_all();
    } catch (...) {
    }
    set_file_system_for_tests(nullptr);
  }
  bool exists(const std::string& relative) { return std::filesystem::exists(scratch.path() / relative); }

  test_support::ScratchFolder scratch;
  platform::Drives drives_;
  std::unique_ptr<platform::FileSystem> host_;
  test_support::WorkingIn working_;
};

TEST_F(HostDeleteTest, DeletesOrdinaryMatchingFilesOnly) {
  scratch.file("temp/a.diz", "a");
  scratch.file("temp/B.DIZ", "b");
  scratch.file("temp/c.txt", "c");
  scratch.file("temp/.hidden.diz", "h");
  scratch.folder("temp/dir.diz");
  scratch.file("temp/sub/d.diz", "d");

  delete_matching("*.diz");

  EXPECT_FALSE(exists("temp/a.diz"));
  EXPECT_FALSE(exists("temp/B.DIZ"));
  EXPECT_TRUE(exists("temp/c.txt"));
  EXPECT_TRUE(exists("temp/.hidden.diz"));
  EXPECT_TRUE(exists("temp/dir.diz"));
  EXPECT_TRUE(exists("temp/sub/d.diz"));
}

TEST_F(HostDeleteTest, NoMatchIsFileNotFoundUnlessAllowed) {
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
  EXPECT_EQ(error_of([] { delete_matching("*.DIZ", NoMatch::allowed); }), 0);
}

TEST_F(HostDeleteTest, FileOpenOnAChannelIsNotDeleted) {
  scratch.file("temp/files.bbs", "x");
  open_channel("C:\\TEMP\\FILES.BBS", 3, Mode::input);
  EXPECT_EQ(error_of([] { delete_matching("c:\\temp\\files.*"); }), 55);
  EXPECT_TRUE(exists("temp/files.bbs"));
  close_channel({3});
  delete_matching("c:\\temp\\files.*");
  EXPECT_FALSE(exists("temp/files.bbs"));
}

TEST_F(HostDeleteTest, ReadOnlyFolderIsAnAccessError) {
  if (geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
  scratch.file("temp/locked/a.txt");
  std::filesystem::path locked = scratch.path() / "temp/locked";
  chmod(locked.c_str(), 0555);
  int error = error_of([] { delete_matching("LOCKED\\*.TXT"); });
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(error, 75);
  EXPECT_TRUE(exists("temp/locked/a.txt"));
}

// ---- delete_matching's order and refusals, with the file services arranged ----

// Files in memory, found in a given order, with deletions refused as arranged.
class ArrangedFiles final : public platform::FileSystem {
 public:
  MemoryFileSystem memory;
  std::vector<std::string> found;  // what find_files gives, in this order
  Refusal find_refusal = Refusal::none;
  std::map<std::string, Refusal> remove_refusals;

  platform::Answer<int> open(const std::string& p, platform::Access a) override { return memory.open(p, a); }
  platform::Answer<int> create(const std::string& p) override { return memory.create(p); }
  platform::Answer<std::size_t> read(int h, void* b, std::size_t n) override { return memory.read(h, b, n); }
  platform::Answer<std::size_t> write(int h, const void* b, std::size_t n) override {
    return memory.write(h, b, n);
  }
  Refusal truncate_here(int h) override { return memory.truncate_here(h); }
  platform::Answer<std::int64_t> seek(int h, std::int64_t o, platform::Whence w) override {
    return memory.seek(h, o, w);
  }
  platform::Answer<std::int64_t> size(int h) override { return memory.size(h); }
  Refusal close(int h) override { return memory.close(h); }
  Refusal remove(const std::string& p) override {
    if (auto refused = remove_refusals.find(p); refused != remove_refusals.end()) return refused->second;
    return memory.remove(p);
  }
  platform::Answer<std::vector<std::string>> find_files(const std::string&) override {
    if (find_refusal != Refusal::none) return {{}, find_refusal};
    return {found, found.empty() ? Refusal::file_not_found : Refusal::none};
  }
  platform::Answer<char> current_drive() override { return memory.current_drive(); }
  platform::Answer<std::string> current_directory(char d) override { return memory.current_directory(d); }
};

class ArrangedDeleteTest : public ::testing::Test {
 protected:
  ArrangedDeleteTest() {
    files.memory.folders.insert("C:\\TEMP");
    for (const char* name : {"C:\\TEMP\\A.DIZ", "C:\\TEMP\\B.DIZ", "C:\\TEMP\\C.DIZ"}) {
      files.memory.files[name] = "x";
      files.found.push_back(name);
    }
    set_file_system_for_tests(&files);
  }
  ~ArrangedDeleteTest() override {
    try {
      close_all();
    } catch (...) {
    }
    set_file_system_for_tests(nullptr);
  }
  bool exists(const char* name) { return files.memory.files.count(name) != 0; }

  ArrangedFiles files;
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
    files.memory.files["C:\\TEMP\\A.DIZ"] = files.memory.files["C:\\TEMP\\B.DIZ"] =
        files.memory.files["C:\\TEMP\\C.DIZ"] = "x";
    files.remove_refusals = {{"C:\\TEMP\\B.DIZ", c.refusal}};
    EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ"); }), c.error) << static_cast<int>(c.refusal);
    EXPECT_FALSE(exists("C:\\TEMP\\A.DIZ"));
    EXPECT_TRUE(exists("C:\\TEMP\\B.DIZ"));
    EXPECT_TRUE(exists("C:\\TEMP\\C.DIZ"));
  }
}

TEST_F(ArrangedDeleteTest, OpenFileStopsTheDeletionAfterTheEarlierOnes) {
  open_channel("C:\\TEMP\\B.DIZ", 7, Mode::input);
  EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ"); }), 55);
  EXPECT_FALSE(exists("C:\\TEMP\\A.DIZ"));
  EXPECT_TRUE(exists("C:\\TEMP\\B.DIZ"));
  EXPECT_TRUE(exists("C:\\TEMP\\C.DIZ"));
}

TEST_F(ArrangedDeleteTest, SearchOnADriveThatIsNotReadyIsADeviceError) {
  files.find_refusal = Refusal::not_ready;
  EXPECT_EQ(error_of([] { delete_matching("C:\\TEMP\\*.DIZ", NoMatch::allowed); }), 71);
}

// ---- run_command with a stand-in interpreter ----

using test_support::EnvironmentSetting;

using test_support::Redirected;

// A stand-in interpreter: writes its argument count and arguments, one a line, to its standard
// output, then copies its standard input there too.
class RunCommandTest : public ::testing::Test {
 protected:
  RunCommandTest()
      : interpreter(scratch.file("fake.sh",
                                 "#!/bin/sh\necho \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done\n"
                                 "echo \"probe=$QD_PROBE\"; cat\n")),
        transcript(scratch.path() / "transcript") {
    std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  }
  // Runs the command with stdout in the transcript; gives the error number, 0 for none.
  int run(const Text& command, const std::string& input = "") {
    Redirected redirected(input, transcript);
    int error = error_of([&] { run_command(command); });
    left_unread = redirected.unread();
    return error;
  }

  test_support::ScratchFolder scratch;
  std::filesystem::path interpreter;
  std::filesystem::path transcript;
  std::string left_unread;
};

TEST_F(RunCommandTest, CommandReachesTheInterpreterAsOneArgument) {
  EnvironmentSetting comspec("COMSPEC", interpreter.string());
  EnvironmentSetting probe("QD_PROBE", "seen");
  struct Case {
    Text command;
    int error;
    std::string transcript;
  };
  const Text longest(124, 'x');
  const Case cases[] = {
      {"DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS", 0,
       "2\n[/C]\n[DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS]\nprobe=seen\n"},
      {"COPY a;b $(x) `y` |z", 0, "2\n[/C]\n[COPY a;b $(x) `y` |z]\nprobe=seen\n"},
      {"", 0, "0\nprobe=seen\n"},
      {longest, 0, "2\n[/C]\n[" + longest + "]\nprobe=seen\n"},
      {longest + "x", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.command, "a reply\n"), c.error) << c.command;
    EXPECT_EQ(read_file(transcript), c.transcript) << c.command;
    // The interpreter's input is empty: replies meant for the program are left to it.
    EXPECT_EQ(left_unread, "a reply\n") << c.command;
  }
}

// A folder under /tmp whose name is its own DOS name (upper-case 8.3), so that its DOS path does
// not change while other runs add and remove entries beside it.
class PlainNamedFolder {
 public:
  PlainNamedFolder() {
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
      unsigned number = (static_cast<unsigned>(getpid()) * 7919u + attempt) & 0xFFFFFFFu;
      std::string name = "Q";
      for (int shift = 24; shift >= 0; shift -= 4) name += digits[(number >> shift) & 0xF];
      std::filesystem::path candidate = std::filesystem::path("/tmp") / name;
      if (mkdir(candidate.c_str(), 0700) == 0) path_ = candidate;
    }
  }
  ~PlainNamedFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PlainNamedFolder(const PlainNamedFolder&) = delete;
  PlainNamedFolder& operator=(const PlainNamedFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST_F(RunCommandTest, ComspecAsADosPathIsFoundThroughTheDrives) {
  PlainNamedFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::filesystem::path named = folder.path() / "FAKE.SH";
  std::filesystem::copy_file(interpreter, named);
  std::filesystem::permissions(named, std::filesystem::perms::owner_all);
  std::optional<std::string> dos = platform::Drives::from_environment().dos_path_of(named);
  if (!dos) GTEST_SKIP() << "no drive holds " << named;
  // Spelt in lower case and with forward slashes: DOS names are case-blind.
  std::string spelt = *dos;
  for (char& c : spelt) c = static_cast<char>(c == '\\' ? '/' : std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& value : {*dos, spelt}) {
    EnvironmentSetting comspec("COMSPEC", value);
    EXPECT_EQ(run("TYPE X"), 0) << value;
    EXPECT_EQ(read_file(transcript), "2\n[/C]\n[TYPE X]\nprobe=\n") << value;
  }
}

TEST_F(RunCommandTest, InterpreterThatCannotBeStartedIsIllegalFunctionCall) {
  std::filesystem::path plain = scratch.file("plain.txt", "no program");
  std::vector<std::string> named = {(scratch.path() / "missing").string(), plain.string(), "",
                                    "C:\\NO\\SUCH.COM", "C:\\BAD\"NAME"};
  for (const std::string& value : named) {
    EnvironmentSetting comspec("COMSPEC", value);
    EXPECT_EQ(run("DIR"), 5) << value;
  }
}

TEST_F(RunCommandTest, ResultOfTheCommandIsNotExamined) {
  std::filesystem::path failing = scratch.file("failing.sh", "#!/bin/sh\nexit 3\n");
  std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
  EnvironmentSetting comspec("COMSPEC", failing.string());
  EXPECT_EQ(run("DIR"), 0);
}

// A stop from outside while the interpreter runs ends it and then ends the run as a stop.
TEST(RunCommandStop, StopWhileTheInterpreterRunsEndsTheRunAsAStop) {
  test_support::ScratchFolder scratch;
  std::filesystem::path stopping =
      scratch.file("stopping.sh", "#!/bin/sh\nkill -TERM $PPID\nexec sleep 60\n");
  std::filesystem::permissions(stopping, std::filesystem::perms::owner_all);
  EXPECT_EXIT(
      {
        platform::install_stop_signals();
        setenv("COMSPEC", stopping.c_str(), 1);
        try {
          run_command("DIR");
        } catch (const OutsideStop& stop) {
          _exit(stop.signal);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(SIGTERM), "");
}

// ---- run_command on the screen ----

// A terminal that records what it was shown and types scripted keys once the screen holds a text.
class FakeTerminal final : public platform::Terminal {
 public:
  struct Typing {
    std::string after;  // on the screen before these keys come
    std::vector<platform::Key> keys;
  };
  std::deque<Typing> typing;
  platform::CellGrid last_shown{};
  int shown = 0;
  int beeps = 0;

  void show(const platform::CellGrid& grid, int, int, platform::CursorShape) override {
    last_shown = grid;
    ++shown;
  }
  platform::Key read_key() override { return {platform::KeyKind::end_of_input}; }
  std::optional<platform::Key> read_key_within(int timeout_ms) override {
    if (!typing.empty() && screen_holds(typing.front().after)) {
      platform::Key key = typing.front().keys.front();
      typing.front().keys.erase(typing.front().keys.begin());
      if (typing.front().keys.empty()) typing.pop_front();
      return key;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return std::nullopt;
  }
  void discard_typeahead() override {}
  void beep() override { ++beeps; }
  void restore() override {}

  static bool screen_holds(const std::string& text) {
    for (int row = 1; row <= rows; ++row) {
      std::string line;
      for (int column = 1; column <= width; ++column)
        line += static_cast<char>(screen().cell(row, column).character);
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

platform::Key character(char c) { return {platform::KeyKind::character, static_cast<std::uint8_t>(c)}; }

std::string row_text(int row) {
  std::string line;
  for (int column = 1; column <= width; ++column)
    line += static_cast<char>(screen().cell(row, column).character);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The interpreter stand-in for the screen: the command is a printf format of the bytes to write,
// or the name of a prepared behaviour.
class ScreenCommandTest : public ::testing::Test {
 protected:
  ScreenCommandTest()
      : interpreter(scratch.file("screen.sh",
                                 "#!/bin/sh\n"
                                 "case \"$2\" in\n"
                                 "lines) i=1; while [ $i -le 30 ]; do echo L$i; i=$((i+1)); done ;;\n"
                                 "term) printf '%s' \"$TERM\" ;;\n"
                                 "reply) echo ready; read line; echo \"got:$line\" ;;\n"
                                 "interrupt) trap 'echo interrupted; exit 5' INT; echo ready;"
                                 " while :; do sleep 0.05; done ;;\n"
                                 "wait) echo ready; exec sleep 60 ;;\n"
                                 "grandchild) sleep 60 & printf done ;;\n"
                                 "*) printf \"$2\" ;;\n"
                                 "esac\n")),
        comspec("COMSPEC", interpreter.string()) {
    std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
    set_console_for_tests({&terminal, true, [](std::string_view) {}, [] { return std::nullopt; }});
  }
  ~ScreenCommandTest() override { set_console_for_tests({}); }

  test_support::ScratchFolder scratch;
  std::filesystem::path interpreter;
  EnvironmentSetting comspec;
  FakeTerminal terminal;
};

TEST_F(ScreenCommandTest, OutputGoesIntoTheScreenByTheConsoleRules) {
  struct Case {
    const char* what;
    Text command;
    std::vector<std::string> top_rows;
    int row, column;
  };
  const Case cases[] = {
      {"carriage return", "AB\\rC", {"CB"}, 1, 2},
      {"line feed as on a terminal", "one\\ntwo", {"one", "two"}, 2, 4},
      {"tab to the next multiple of 8", "a\\tb", {"a       b"}, 1, 10},
      {"backspace", "abc\\bX", {"abX"}, 1, 4},
      {"wrap past column 80", Text(85, 'x'), {std::string(80, 'x'), "xxxxx"}, 2, 6},
      {"other bytes are glyphs", "\\001\\033[2J\\333", {"\x01\x1b[2J\xdb"}, 1, 7},
  };
  for (const Case& c : cases) {
    set_console_for_tests({&terminal, true, [](std::string_view) {}, [] { return std::nullopt; }});
    run_command(c.command);
    for (std::size_t i = 0; i < c.top_rows.size(); ++i) {
      EXPECT_EQ(row_text(static_cast<int>(i) + 1), c.top_rows[i]) << c.what;
    }
    EXPECT_EQ(row_text(static_cast<int>(c.top_rows.size()) + 1), "") << c.what;
    EXPECT_EQ(screen().row(), c.row) << c.what;
    EXPECT_EQ(screen().column(), c.column) << c.what;
    // What the operator sees is the screen model after the command.
    EXPECT_TRUE(terminal.last_shown == screen().grid()) << c.what;
  }
}

TEST_F(ScreenCommandTest, LongOutputScrollsRowsOneTo24) {
  screen().move_to(25, 1);
  screen().put_text("status row");
  screen().move_to(1, 1);
  run_command("lines");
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
  run_command("ab");
  EXPECT_EQ(row_text(25), "ab");
  EXPECT_EQ(row_text(2), "kept");  // rows 1 to 24 moved up by one
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);

  // Elsewhere the cursor stays where the output left it.
  screen().move_to(10, 1);
  run_command("ab");
  EXPECT_EQ(screen().row(), 10);
  EXPECT_EQ(screen().column(), 3);
}

TEST_F(ScreenCommandTest, ChildSeesADumbTerminal) {
  run_command("term");
  EXPECT_EQ(row_text(1), "dumb");
}

TEST_F(ScreenCommandTest, BellIsSentAsABeep) {
  run_command("a\\ab");
  EXPECT_EQ(row_text(1), "ab");
  EXPECT_EQ(terminal.beeps, 1);
}

TEST_F(ScreenCommandTest, KeysReachTheChild) {
  terminal.typing = {{"ready",
                      {character('h'),
                       character('i'),
                       {platform::KeyKind::backspace},
                       character('o'),
                       {platform::KeyKind::enter}}}};
  run_command("reply");
  EXPECT_EQ(row_text(1), "ready");
  EXPECT_EQ(row_text(2), "ho");  // the child's terminal echoes and erases as it is typed
  EXPECT_EQ(row_text(3), "got:ho");
}

std::atomic<int> interrupts_here{0};

TEST_F(ScreenCommandTest, CtrlCReachesTheChildOnly) {
  struct sigaction count {
  }, before{};
  count.sa_handler = [](int) { ++interrupts_here; };
  sigemptyset(&count.sa_mask);
  sigaction(SIGINT, &count, &before);
  interrupts_here = 0;
  terminal.typing = {{"ready", {{platform::KeyKind::break_key}}}};
  run_command("interrupt");
  sigaction(SIGINT, &before, nullptr);
  EXPECT_TRUE(FakeTerminal::screen_holds("interrupted"));
  EXPECT_EQ(interrupts_here, 0);
}

TEST_F(ScreenCommandTest, StopKeyEndsTheChildAndTheRun) {
  terminal.typing = {{"ready", {{platform::KeyKind::stop, 0, SIGHUP}}}};
  int stopped = 0;
  try {
    run_command("wait");
  } catch (const OutsideStop& stop) {
    stopped = stop.signal;
  }
  EXPECT_EQ(stopped, SIGHUP);
}

TEST_F(ScreenCommandTest, GrandchildKeepingTheTerminalOpenDoesNotHoldUpTheCommand) {
  run_command("grandchild");
  EXPECT_EQ(row_text(1), "done");
}

TEST_F(ScreenCommandTest, InterpreterThatCannotBeStartedIsIllegalFunctionCall) {
  EnvironmentSetting missing("COMSPEC", (scratch.path() / "missing").string());
  EXPECT_EQ(error_of([] { run_command("DIR"); }), 5);
}

}  // namespace
}  // namespace console
