#include "quilldock/run_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/commands.h"
#include "console/environment.h"
#include "quilldock/file_review.h"
#include "quilldock/journal_store.h"
#include "quilldock/program_values.h"
#include "quilldock/undo.h"
#include "testing/environment_setting.h"
#include "testing/fake_environment.h"
#include "testing/memory_drives.h"

namespace quilldock {
namespace {

namespace fs = std::filesystem;

// A review of one upload in this process, on drives in memory, with an interpreter that copies
// and reports as ours does: what the journal records of it, and an undo that takes it back.
TEST(JournalOfARun, RecordsEachStepOfAReviewAndUndoTakesItBack) {
  test_support::FakeEnvironment environment;
  test_support::MemoryDrives drives(environment);
  test_support::MemoryFileService& files = drives.files();
  files.put("/c/UPLOADS/NEWGAME.TXT", "a new game\r\n");
  files.put("/c/TEMP/FILES.BBS", "NEWGAME.TXT\r\n");
  files.put("/c/TEMP/COSTFILE.DAT", "EARLIER       5 \r\n");
  files.make_folders("/d/GAMES");
  const auto c_before = files.tree_below("/c"), d_before = files.tree_below("/d");
  test_support::EnvironmentSetting state("XDG_STATE_HOME", "/state");

  const fs::path copy = "/d/GAMES/NEWGAME.TXT";
  environment.starter.report = [&](const platform::ProgramCall& call) {
    std::vector<platform::ReportRecord> records;
    if (call.arguments.size() == 2 && call.arguments[1].starts_with("COPY ")) {
      files.put(copy, files.bytes_of("/c/UPLOADS/NEWGAME.TXT"));
      records.push_back({"copy", {"copied", copy.string(), "new", "NEWGAME.TXT"}});
    }
    records.push_back({"end", {}});
    return records;
  };
  // Add it, to D:\GAMES, area 1, at a cost of 5.
  environment.in = "Y\r\nD:\\GAMES\r\n1\r\nY\r\n5\r\n";
  console::UsingEnvironment using_it(environment);

  program_values().source_directory = "C:\\UPLOADS";
  start_run_journal();
  journal_source_directory();
  journal_files_before_scan();
  console::run_command("DIR C:\\UPLOADS");
  review_files();
  console::close_all();
  end_run_journal(0);

  ASSERT_TRUE(files.has("/state/quilldock/journal")) << "the journal is kept in memory";
  std::vector<StoredRun> runs = stored_runs(*journal_folder());
  ASSERT_EQ(runs.size(), 1u);
  std::vector<std::string> kinds;
  for (const JournalRecord& record : runs[0].records) kinds.push_back(record.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"run", "source", "temp", "process", "kept", "kept", "kept",
                                             "cost-before", "copy-intended", "work-line", "copy-done",
                                             "work-line", "cost", "end"}));
  ASSERT_EQ(runs[0].records.size(), kinds.size());
  const JournalRecord& intended = runs[0].records[8];
  EXPECT_EQ(intended.field(5), "D:\\GAMES\\NEWGAME.TXT");
  EXPECT_EQ(intended.field(6), copy.string());
  EXPECT_EQ(intended.field(9), "none");  // a new file: nothing kept
  // The work-file line is recorded before the copy, and again with the cost entered since: the
  // last one is the line the review wrote.
  EXPECT_EQ(runs[0].records[11].field(1), files.bytes_of("/c/TEMP/WORKFILE.DAT"));
  EXPECT_EQ(files.bytes_of("/c/TEMP/COSTFILE.DAT"), "EARLIER       5 \r\nNEWGAME.TXT    5 \r\n");
  EXPECT_EQ(files.bytes_of(copy), "a new game\r\n");

  std::string report;
  EXPECT_EQ(undo_last_run(false, false, report), 0) << report;
  EXPECT_EQ(files.tree_below("/c"), c_before) << report;
  EXPECT_EQ(files.tree_below("/d"), d_before) << report;
}

}  // namespace
}  // namespace quilldock
