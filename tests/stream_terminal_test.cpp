// quilldock on terminals that get the byte stream (TERM=dumb, unknown or unset), and what a
// description's control bytes do on a terminal in either mode: they are drawn, never obeyed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/scripted_run.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string source_prompt = "Where are the files (drive\\dir) located ? ";
const std::string description_prompt = "Read this file's description information? ";
const std::string add_prompt = "Do you wish to add this file to the database ? ";
// A prompt's row while it waits for the reply.
std::string waiting(const std::string& prompt) { return prompt.substr(0, prompt.size() - 1); }
// A terminal tall enough for the whole byte stream of the run, so that nothing scrolls away.
constexpr int tall = 50;

// A description that would steer the terminal if its bytes reached it raw: a reset, a window
// title, the clipboard, and a cursor position report (whose answer would be read as the next
// reply).
const std::string hostile_description = std::string("HOSTILE\r\n") + "\x1b" + "c" + "RESET\r\n" +
                                        "\x1b]0;owned\x1b\\" + "TITLE\r\n" + "\x1b]52;c;cm0gLXJmIH4=\x1b\\" +
                                        "CLIP\r\n" + "\x1b[6n" + "ASK\r\n";
// The same lines as the cells must show them: the escape byte as its glyph.
const std::vector<std::string> hostile_rows = {"HOSTILE", "←cRESET", "←]0;owned←\\TITLE",
                                               "←]52;c;cm0gLXJmIH4=←\\CLIP", "←[6nASK"};

// The sequences that must never reach the terminal.
const std::vector<std::string> steering = {
    "\x1b"
    "c",
    "\x1b]0;", "\x1b]52;", "\x1b[6n"};

class StreamTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drives.path('C', "UPLOADS"));
    make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", hostile_description);
  }

  std::unique_ptr<TerminalRun> start(const TerminalSetup& setup) {
    return std::make_unique<TerminalRun>(built_program("quilldock"), std::vector<std::string>{},
                                         drives.environment(), drives.path('C', "TEMP"), setup);
  }

  // Every row of the screen, trimmed, from row 1.
  static std::vector<std::string> rows(const TerminalRun& run, int count = 25) {
    std::vector<std::string> all;
    for (int row = 1; row <= count; ++row) all.push_back(run.row_trimmed(row));
    return all;
  }

  static int count(const std::vector<std::string>& rows, const std::string& wanted) {
    int n = 0;
    for (const std::string& row : rows) n += row == wanted;
    return n;
  }

  TempDrives drives;
};

// One review turn: the source, the description shown, the file not added; the run's end.
TEST_F(StreamTerminal, ARunReachesItsEndWithEachReplyShownOnceAndTheDescriptionDrawn) {
  const std::optional<std::string> terms[] = {"dumb", "no-such-terminal", std::nullopt};
  for (const auto& term : terms) {
    SCOPED_TRACE(term.value_or("TERM unset"));
    auto run = start(TerminalSetup{tall, 80, term});
    ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
    run->type("C:\\UPLOADS");
    run->press(TerminalKey::enter);
    ASSERT_TRUE(run->wait_until([&] { return count(rows(*run, tall), waiting(description_prompt)) == 1; }))
        << run->screen_text();
    run->type("y");
    run->press(TerminalKey::enter);
    ASSERT_TRUE(run->wait_until([&] { return count(rows(*run, tall), waiting(add_prompt)) == 1; }))
        << run->screen_text();
    run->type("n");
    run->press(TerminalKey::enter);
    EXPECT_EQ(run->wait_for_exit(), 0) << run->screen_text();

    // The prompts in their order, each with its reply once (the terminal's own echo).
    std::vector<std::string> shown = rows(*run, tall);
    std::vector<std::string> expected_order = {source_prompt + "C:\\UPLOADS", "NEWGAME.ZIP",
                                               description_prompt + "y"};
    expected_order.insert(expected_order.end(), hostile_rows.begin(), hostile_rows.end());
    expected_order.push_back(add_prompt + "n");
    std::size_t at = 0;
    for (const std::string& wanted : expected_order) {
      while (at < shown.size() && shown[at] != wanted) ++at;
      EXPECT_LT(at, shown.size()) << "\"" << wanted << "\" in order\n" << run->screen_text();
      at = 0;
      EXPECT_EQ(count(shown, wanted), 1) << wanted << "\n" << run->screen_text();
    }
    // No escape sequence of any kind: the byte stream has none of its own.
    EXPECT_EQ(run->received().find('\x1b'), std::string::npos) << ::testing::PrintToString(run->received());
    EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "");
  }
}

// A command that reads its input gets the end of it at once: the replies still to come stay ours,
// and the run does not wait for keys that nobody can send.
TEST_F(StreamTerminal, ACommandThatReadsItsInputGetsItsEnd) {
  fs::path interpreter = drives.path('C', "READER.SH");
  drives.write('C', "READER.SH", "#!/bin/sh\nread line\necho \"read [$line] $?\"\n");
  fs::permissions(interpreter, fs::perms::owner_all);
  auto environment = drives.environment();
  environment["COMSPEC"] = interpreter.string();
  TerminalRun run(built_program("quilldock"), {}, environment, drives.path('C', "TEMP"),
                  TerminalSetup{tall, 80, "dumb"});
  ASSERT_TRUE(run.wait_for_key_wait()) << run.screen_text();
  run.type("C:\\UPLOADS");
  run.press(TerminalKey::enter);
  ASSERT_TRUE(run.wait_for_key_wait()) << run.screen_text();
  // It read nothing (the end of its input, status 1); the listing it never wrote then fails the
  // run, whose last key is asked for on this terminal too.
  std::vector<std::string> shown = rows(run, tall);
  EXPECT_EQ(count(shown, "read [] 1"), 1) << run.screen_text();
  EXPECT_EQ(count(shown, "Hit any key to return to system"), 1) << run.screen_text();
  run.type("x");
  EXPECT_EQ(run.wait_for_exit(), 53) << run.screen_text();
}

// Replies from a file, the run's output on a terminal: the same glyphs, and the replies written
// by the program itself (no terminal echoes them).
TEST_F(StreamTerminal, ScriptedRepliesWithTheOutputOnATerminal) {
  drives.write('C', "TEMP/REPLIES.TXT", "C:\\UPLOADS\r\ny\r\nn\r\n");
  TerminalRun run(built_program("quilldock"), {}, drives.environment(), drives.path('C', "TEMP"),
                  TerminalSetup{tall, 80, "xterm-256color", drives.path('C', "TEMP/REPLIES.TXT")});
  EXPECT_EQ(run.wait_for_exit(), 0) << run.screen_text();
  std::vector<std::string> shown = rows(run, tall);
  for (const std::string& wanted :
       {source_prompt + "C:\\UPLOADS", description_prompt + "y", add_prompt + "n"})
    EXPECT_EQ(count(shown, wanted), 1) << wanted << "\n" << run.screen_text();
  for (const std::string& wanted : hostile_rows) EXPECT_EQ(count(shown, wanted), 1) << run.screen_text();
  EXPECT_EQ(run.received().find('\x1b'), std::string::npos) << ::testing::PrintToString(run.received());
}

// On the screen of an xterm the description is drawn cell by cell in the screen's glyphs, as a
// command's output always is; none of its sequences reaches the terminal.
TEST_F(StreamTerminal, OnTheScreenTheDescriptionsControlBytesAreDrawnToo) {
  auto run = start(TerminalSetup{});
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  run->type("C:\\UPLOADS");
  run->press(TerminalKey::enter);
  ASSERT_TRUE(run->wait_for_row(2, waiting(description_prompt))) << run->screen_text();
  run->type("y");
  run->press(TerminalKey::enter);
  ASSERT_TRUE(run->wait_until([&] { return count(rows(*run), waiting(add_prompt)) == 1; }))
      << run->screen_text();
  std::vector<std::string> shown = rows(*run);
  for (const std::string& wanted : hostile_rows) EXPECT_EQ(count(shown, wanted), 1) << run->screen_text();
  for (const std::string& sequence : steering)
    EXPECT_EQ(run->received().find(sequence), std::string::npos) << ::testing::PrintToString(sequence);
  run->type("n");
  run->press(TerminalKey::enter);
  EXPECT_EQ(run->wait_for_exit(), 0) << run->screen_text();
}

}  // namespace
}  // namespace tests
