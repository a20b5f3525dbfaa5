// --history and --undo on a terminal: the journal's texts (typed replies, DOS names in code page
// 437, host paths in UTF-8) show as on the screen, and none reaches the terminal as a control.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/scripted_run.h"
#include "tests/undo_board.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

TEST(JournalReportOnTerminal, ShowsCodePage437AndPassesNoControl) {
  TempDrives drives;
  fs::path run = drives.state() / "quilldock" / "journal" / "run-000001";
  fs::create_directories(run);
  fs::permissions(drives.state() / "quilldock", fs::perms(0700));
  fs::permissions(drives.state() / "quilldock" / "journal", fs::perms(0700));
  write_steps(run / "steps",
              {{"run", {"1", "1798761600", "2026-12-20", "14:05"}},
               {"source",
                {"C:\\UP\x1b]0;owned\x07\x9b"
                 "2J"}},
               {"copy-intended",
                {"1", "CAF\x90.ZIP", "D:\\GAMES", "1", "/nowhere", "D:\\GAMES\\CAF\x90.ZIP",
                 drives.path('D', "GAMES/CAF\x90.ZIP").string(), "1", "later", "none", "none"}},
               {"copy-done", {"1", "unknown"}},
               {"end", {"0"}}});

  TerminalRun history(built_program("quilldock"), {"--history"}, drives.environment(),
                      drives.path('C', "TEMP"));
  ASSERT_EQ(history.wait_for_exit(), 0) << history.screen_text();
  EXPECT_EQ(history.received().find('\x1b'), std::string::npos) << history.received();
  EXPECT_EQ(history.received().find('\x9b'), std::string::npos) << history.received();
  EXPECT_NE(history.screen_text().find("from C:\\UP\u2190]0;owned\u2022\u00a22J"), std::string::npos)
      << history.screen_text();
  EXPECT_NE(history.screen_text().find("CAF\u00c9.ZIP"), std::string::npos) << history.screen_text();

  // Redirected, the report keeps the journal's bytes.
  ChildResult redirected = run_quilldock_with_arguments(drives, {"--history"});
  EXPECT_NE(redirected.output.find("CAF\x90.ZIP"), std::string::npos) << redirected.output;
}

}  // namespace
}  // namespace tests
