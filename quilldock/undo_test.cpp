#include "quilldock/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "console/environment.h"
#include "quilldock/journal_store.h"
#include "quilldock/run_journal.h"
#include "quilldock/sha256.h"
#include "testing/crashing_file_service.h"
#include "testing/fake_environment.h"

namespace quilldock {
namespace {

using Files = std::map<std::string, std::string>;  // host path to bytes; "" for a file that is gone

const std::string temp = "/srv/c/TEMP";
const std::string added = "/srv/d/GAMES/NEWGAME.ZIP";
const std::string replaced = "/srv/d/GAMES/OLDGAME.ZIP";
const std::string listing = temp + "/FILELIST.BBS";
const std::string cost = temp + "/COSTFILE.DAT";

// The files before the run, which a whole undo gives back.
const Files before_run = {{added, ""},
                          {replaced, "old game, version 1"},
                          {listing, "earlier listing\r\n"},
                          {cost, "EARLIER      5\r\n"}};
// And as the run left them.
const Files after_run = {{added, "new game"},
                         {replaced, "old game, version 2"},
                         {listing, "NEWGAME.ZIP\r\nOLDGAME.ZIP\r\n"},
                         {cost, "EARLIER      5\r\nNEWGAME.ZIP  5\r\nOLDGAME.ZIP  3\r\n"}};

// A run of quilldock on the files, as its journal and the host keep it: it rewrote the listing,
// added NEWGAME.ZIP, replaced OLDGAME.ZIP (whose earlier content it kept) and appended two costs.
// The file changes and the records in the order the run makes them, on the environment's files.
void play_run(test_support::MemoryFileService& files) {
  for (const auto& [path, bytes] : before_run)
    if (!bytes.empty()) files.put(path, bytes);
  files.put("/srv/c/UPLOADS/NEWGAME.ZIP", after_run.at(added));
  files.put("/srv/c/UPLOADS/OLDGAME.ZIP", after_run.at(replaced));
  const std::filesystem::path journal = *journal_folder();
  std::optional<StoredRun> run = make_run_folder(journal);
  ASSERT_TRUE(run);
  JournalFile steps;
  ASSERT_TRUE(steps.open(run->steps_file()));
  auto record = [&](std::string kind, std::vector<std::string> fields) {
    ASSERT_TRUE(steps.append({std::move(kind), std::move(fields)}));
  };
  record("run", {"1", "1798761600", "2026-12-20", "14:05"});
  record("source", {"C:\\UPLOADS"});
  record("temp", {temp});
  ASSERT_TRUE(files.replace_file(run->folder / "kept-listing", before_run.at(listing)).ok());
  record("kept", {"listing", "C:\\TEMP\\FILELIST.BBS", listing, "kept-listing"});
  const std::string& cost_before = before_run.at(cost);
  record("cost-before", {"C:\\TEMP\\COSTFILE.DAT", cost, "present", std::to_string(cost_before.size()),
                         std::to_string(cost_before.size()), sha256_hex(cost_before), ""});
  files.put(listing, after_run.at(listing));

  // The new file.
  const std::string& game = after_run.at(added);
  record("copy-intended",
         {"1", "NEWGAME.ZIP", "D:\\GAMES", "1", "/srv/c/UPLOADS/NEWGAME.ZIP", "D:\\GAMES\\NEWGAME.ZIP", added,
          std::to_string(game.size()), sha256_hex(game), "none", "none"});
  files.put(added, game);
  record("copy-done", {"1", sha256_hex(game)});
  std::string costs = cost_before + "NEWGAME.ZIP  5\r\n";
  files.put(cost, costs);
  record("cost", {"1", "NEWGAME.ZIP", "5", std::to_string(costs.size()), sha256_hex(costs)});

  // The replaced one: its earlier content kept first, then the copy renamed over it.
  const std::string& update = after_run.at(replaced);
  ASSERT_TRUE(files.keep_file(replaced, run->folder / "kept-copy-2").ok());
  auto kept = platform::stamp_of(files, run->folder / "kept-copy-2");
  ASSERT_TRUE(kept);
  record("copy-intended",
         {"2", "OLDGAME.ZIP", "D:\\GAMES", "1", "/srv/c/UPLOADS/OLDGAME.ZIP", "D:\\GAMES\\OLDGAME.ZIP",
          replaced, std::to_string(update.size()), sha256_hex(update), "kept-copy-2", stamp_text(*kept)});
  ASSERT_TRUE(files.replace_file(replaced, update).ok());
  record("copy-done", {"2", sha256_hex(update)});
  costs += "OLDGAME.ZIP  3\r\n";
  files.put(cost, costs);
  record("cost", {"2", "OLDGAME.ZIP", "3", std::to_string(costs.size()), sha256_hex(costs)});
  record("end", {"0", "listing=" + sha256_hex(after_run.at(listing))});
}

Files files_now(test_support::MemoryFileService& files) {
  Files now;
  for (const auto& [path, bytes] : before_run) now[path] = files.has(path) ? files.bytes_of(path) : "";
  return now;
}

struct UndoCase {
  const char* name;
  std::function<void(test_support::MemoryFileService&)> since_run;  // what others did since
  bool force;
  int status;
  const char* report_holds;
  Files after_undo;
};

Files with(Files files, const std::string& path, const std::string& bytes) {
  files[path] = bytes;
  return files;
}

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

class UndoOnMemory : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoOnMemory, TakesBackWhatTheRunDidAndNothingSomeoneElseChanged) {
  const UndoCase& c = GetParam();
  test_support::FakeEnvironment environment;
  console::UsingEnvironment using_it(environment);
  play_run(environment.host_files);
  ASSERT_EQ(files_now(environment.host_files), after_run);
  if (c.since_run) c.since_run(environment.host_files);

  std::string report;
  EXPECT_EQ(undo_last_run(c.force, false, report), c.status) << report;
  EXPECT_NE(report.find(c.report_holds), std::string::npos) << report;
  EXPECT_EQ(files_now(environment.host_files), c.after_undo) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UndoOnMemory,
    ::testing::Values(
        UndoCase{"AsTheRunLeftThem", nullptr, false, 0, "The run is taken back.\n", before_run},
        UndoCase{
            "ACopyEditedSinceStopsTheUndo", [](auto& files) { files.put(added, "edited by the sysop"); },
            false, 1,
            "Conflict: D:\\GAMES\\NEWGAME.ZIP (/srv/d/GAMES/NEWGAME.ZIP): the copy was changed since the "
            "run\nNothing was changed.",
            with(after_run, added, "edited by the sysop")},
        UndoCase{"ForceLeavesTheEditedCopyAndTakesBackTheRest",
                 [](auto& files) { files.put(added, "edited by the sysop"); }, true, 1,
                 "Left as it is: D:\\GAMES\\NEWGAME.ZIP", with(before_run, added, "edited by the sysop")},
        UndoCase{"ACostFileRewrittenSinceStopsTheUndo", [](auto& files) { files.put(cost, "TOTAL 8\r\n"); },
                 false, 1, "it was rewritten since the run (by TOLLSUM?)",
                 with(after_run, cost, "TOTAL 8\r\n")},
        UndoCase{
            "AnotherRunOnTheTempFolderHoldsItOff", [](auto& files) { files.held_folders.insert(temp); },
            false, 73,
            "Another run of quilldock or tollsum holds C:\\TEMP of run 1 (/srv/c/TEMP); nothing was taken "
            "back.",
            after_run}),
    [](const auto& info) { return std::string(info.param.name); });

// An undo killed between any two of its steps leaves what the next undo finishes: the files end
// as before the run, whichever step the kill came before.
TEST(UndoOnMemory, AKillBeforeAnyChangeOfTheUndoIsFinishedByTheNextUndo) {
  int changes = 0;
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed before change " + std::to_string(kill_at));
    test_support::FakeEnvironment environment;
    console::UsingEnvironment using_it(environment);
    play_run(environment.host_files);
    test_support::CrashingFileService crashing(environment.host_files, kill_at);
    environment.file_service_in_use = &crashing;
    std::string report;
    try {
      undo_last_run(false, false, report);
    } catch (const test_support::CrashingFileService::Crash&) {
    }
    if (!crashing.crashed()) {
      // The undo made all its changes before this point: every kill point has been tried.
      changes = crashing.changes();
      EXPECT_EQ(files_now(environment.host_files), before_run) << report;
      break;
    }
    environment.file_service_in_use = &environment.host_files;
    std::string again;
    EXPECT_EQ(undo_last_run(false, false, again), 0) << again;
    EXPECT_NE(again.find("The run is taken back.\n"), std::string::npos) << again;
    EXPECT_EQ(files_now(environment.host_files), before_run) << again;
  }
  // The journal opened with its undo-start, a change and its record for each of the four steps
  // (the cost file, the two copies, the listing), and undo-end: every point was tried.
  EXPECT_EQ(changes, 11);
}

// A dry run says what the undo would do and changes nothing, its journal neither.
TEST(UndoOnMemory, ADryRunChangesNothing) {
  test_support::FakeEnvironment environment;
  console::UsingEnvironment using_it(environment);
  play_run(environment.host_files);
  test_support::CrashingFileService crashing(environment.host_files, 1);
  environment.file_service_in_use = &crashing;
  std::string report;
  EXPECT_EQ(undo_last_run(false, true, report), 0) << report;
  EXPECT_FALSE(crashing.crashed()) << report;
  for (const char* line : {"Would remove D:\\GAMES\\NEWGAME.ZIP (/srv/d/GAMES/NEWGAME.ZIP)\n",
                           "Would put back the earlier D:\\GAMES\\OLDGAME.ZIP (/srv/d/GAMES/OLDGAME.ZIP)\n",
                           "Would put back the earlier C:\\TEMP\\FILELIST.BBS (/srv/c/TEMP/FILELIST.BBS)\n",
                           "quilldock --undo would take the run back.\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

}  // namespace
}  // namespace quilldock
