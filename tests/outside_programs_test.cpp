// The programs that quilldock starts (the interpreter, the archivers) and the operator's terminal:
// on the screen a started program is the terminal's foreground job, so `stty tostop` never stops
// its writes; in a scripted run it has no terminal at all and an empty input, so a program that
// asks the terminal for a password can neither reach the operator's terminal nor wait for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string description = "the game's description\r\n";
const std::string add_prompt = "Do you wish to add this file to the database ?";
// Waits that include the interpreter and the archivers on a loaded machine.
constexpr auto long_wait = 20000ms;

class OutsidePrograms : public ::testing::Test {
 protected:
  void SetUp() override { make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", description); }

  // An interpreter that first does what a hostile or careless program may do, then runs ours.
  std::map<std::string, std::string> environment_with_interpreter(const std::string& first_steps) {
    fs::path script = drives.path('C', "PROBE.SH");
    write_file(script,
               "#!/bin/sh\n" + first_steps + "exec \"" + built_program("command").string() + "\" \"$@\"\n");
    fs::permissions(script, fs::perms(0755));
    std::map<std::string, std::string> environment = drives.environment();
    environment["COMSPEC"] = script.string();
    return environment;
  }

  // Each start of the interpreter tries to open the terminal and to read its input, notes what
  // it got in C:\PROBE, and writes a line to its error output.
  std::map<std::string, std::string> environment_with_probe() {
    std::string probe = drives.path('C', "PROBE").string();
    return environment_with_interpreter(
        "{ if ( : </dev/tty ) 2>/dev/null; then echo 'reached the terminal'; else echo 'no terminal'; fi\n"
        "  if read line; then echo \"read: $line\"; else echo 'input ended'; fi; } >> '" +
        probe + "'\necho \"the probe's error line\" >&2\n");
  }

  TempDrives drives;
};

const std::string replies = "C:\\UPLOADS\r\ny\r\nn\r\n";  // the description shown, the file not added

// Replies from a file on a terminal with tostop set, whose output goes to a file (a scripted run)
// or to that terminal (a scripted run watched there): the run ends as it ends without the
// terminal, and neither the interpreter nor anything it starts gets the terminal or an input.
TEST_F(OutsidePrograms, AScriptedRunOnATerminalWithTostopEndsAndItsProgramsNeverReachTheTerminal) {
  const ChildResult plain = run_quilldock(drives, replies);
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_NE(plain.output.find(description), std::string::npos) << plain.output;

  for (bool output_on_terminal : {false, true}) {
    SCOPED_TRACE(output_on_terminal ? "output on the terminal" : "output into a file");
    fs::remove(drives.path('C', "PROBE"));
    fs::path input = drives.path('C', "REPLIES");
    fs::path transcript = drives.path('C', "TRANSCRIPT");
    write_file(input, replies);
    TerminalSetup setup;
    setup.input = input;
    if (!output_on_terminal) setup.output = transcript;
    setup.tostop = true;
    TerminalRun run(built_program("quilldock"), {}, environment_with_probe(), drives.path('C', "TEMP"),
                    setup);
    ASSERT_EQ(run.wait_for_exit(long_wait), 0) << "the run hung or failed\n" << run.screen_text();

    // DIR and PKUNZIP each started the interpreter once.
    EXPECT_EQ(drives.read('C', "PROBE"), "no terminal\ninput ended\nno terminal\ninput ended\n");
    if (output_on_terminal) {
      EXPECT_NE(run.received().find("the game"), std::string::npos) << run.screen_text();
    } else {
      EXPECT_EQ(read_file(transcript), plain.output);
      // What a started program writes to the terminal (its error output) is drawn, never stopped.
      EXPECT_NE(run.received().find("the probe's error line"), std::string::npos) << run.received();
    }
  }
}

// On the screen the archiver is the foreground job of the command's terminal: with tostop set
// there, its description is drawn all the same and the review goes on.
TEST_F(OutsidePrograms, OnTheScreenTheArchiverIsTheForegroundJobAndIsDrawnWithTostop) {
  TerminalRun run(built_program("quilldock"), {}, environment_with_interpreter("stty tostop\n"),
                  drives.path('C', "TEMP"));
  ASSERT_TRUE(run.wait_for_text(12, 1, "Where are the files", long_wait)) << run.screen_text();
  run.type("C:\\UPLOADS");
  run.press(TerminalKey::enter);
  ASSERT_TRUE(run.wait_for_text(2, 1, "Read this file's description information", long_wait))
      << run.screen_text();
  run.type("y");
  run.press(TerminalKey::enter);
  auto add_question_row = [&] {
    for (int row = 1; row <= 25; ++row)
      if (run.row_trimmed(row) == add_prompt) return row;
    return 0;
  };
  ASSERT_TRUE(run.wait_until([&] { return add_question_row() != 0; }, long_wait))
      << "the archiver was stopped\n"
      << run.screen_text();
  EXPECT_EQ(run.row_trimmed(add_question_row() - 2), "the game's description") << run.screen_text();
  run.type("n");
  run.press(TerminalKey::enter);
  EXPECT_EQ(run.wait_for_exit(long_wait), 0) << run.screen_text();
}

// An ARJ archive whose description is garbled (encrypted): arj is never asked for a password, it
// skips the member and says so, and the review goes on to its end.
TEST_F(OutsidePrograms, AGarbledArjDescriptionIsSkippedAndTheReviewGoesOn) {
  fs::path work = drives.path('C', "WORK");
  write_file(work / "FILE_ID.DIZ", "the secret description\r\n");
  test_support::ChildSettings arj;
  arj.arguments = {"a", "-gsecret", drives.path('C', "UPLOADS/SECRET.ARJ").string(), "FILE_ID.DIZ"};
  arj.working_directory = work;
  ASSERT_EQ(test_support::run_child("/usr/bin/arj", arj).status, 0);
  fs::remove(drives.path('C', "UPLOADS/NEWGAME.ZIP"));
  // The ARJ view deletes the .DIZ files of an earlier one first, and there must be one.
  drives.write('C', "TEMP/EARLIER.DIZ", "an earlier description\r\n");

  ChildResult result = run_scripted(built_program("quilldock"), "C:\\UPLOADS\r\ny\r\nn\r\n",
                                    environment_with_probe(), drives.path('C', "TEMP"));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("File is password encrypted, Skipped FILE_ID.DIZ"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("the secret description"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tests
