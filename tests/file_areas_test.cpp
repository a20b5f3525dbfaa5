// The file areas as the board sees them under its DOS emulator: the name that the work file gives
// a copy is the name of that copy, whatever long host names stand beside it.
#include <dirent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "tests/background_run.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// The folder's host names in the order the host lists them, which is the order in which the
// board's emulator gives long names their "~" aliases.
std::vector<std::string> listing_order(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return names;
  while (dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

// The emulator's alias of each long name of the stem "newgam", numbered in listing order.
std::vector<std::string> emulator_aliases(const std::vector<std::string>& listed) {
  std::vector<std::string> aliases;
  for (const std::string& name : listed)
    if (name.starts_with("newgame-"))
      aliases.push_back("NEWGAM~" + std::to_string(aliases.size() + 1) + ".ZIP");
  return aliases;
}

class FileAreas : public ::testing::Test {
 protected:
  TempDrives drives;
};

// newgame-alpha.zip is NEWGAM~1.ZIP in the upload folder; the area holds newgame-deluxe.zip, never
// listed, which NEWGAM~1.ZIP would name there once listed. The copy gets a plain name, which the
// review shows and gives to the work file and the cost file alike; the file list keeps the
// upload's own name, and the journal both.
TEST_F(FileAreas, ACopyThatWouldShadowAnotherFileIsAddedUnderAPlainName) {
  drives.write('C', "UPLOADS/newgame-alpha.zip", "the stranger's upload");
  drives.write('D', "FILES/newgame-deluxe.zip", "the old product");
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "n", "y", "D:\\FILES", "12", "y", "5"}));
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("1 file(s) copied\r\nCopied as NEWGAMEA.ZIP\r\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"), "\r\n\r\nNEWGAM~1.ZIP\r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEWGAMEA.ZIP  D:\\FILES       12            5 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEWGAMEA.ZIP   5 \r\n");
  EXPECT_EQ(drives.read('D', "FILES/NEWGAMEA.ZIP"), "the stranger's upload");
  EXPECT_EQ(drives.read('D', "FILES/newgame-deluxe.zip"), "the old product");
  EXPECT_FALSE(drives.exists('D', "FILES/NEWGAM~1.ZIP"));

  // tollsum's rebuild of the cost file agrees with quilldock's line.
  const std::string costs = drives.read('C', "TEMP/COSTFILE.DAT");
  ASSERT_EQ(run_scripted(built_program("tollsum"), "", drives.environment(), drives.path('C', "TEMP")).status,
            0);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), costs);

  ChildResult history = run_quilldock_with_arguments(drives, {"--history"});
  EXPECT_NE(history.output.find("NEWGAM~1.ZIP to D:\\FILES, area 12, as NEWGAMEA.ZIP, cost 5"),
            std::string::npos)
      << history.output;
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output << undo.errors;
  EXPECT_FALSE(drives.exists('D', "FILES/NEWGAMEA.ZIP"));
  EXPECT_EQ(drives.read('D', "FILES/newgame-deluxe.zip"), "the old product");
}

// Long names of the upload's stem, put into the area from outside: the emulator aliases them in
// the order the host lists them, which need not be sorted. No alias of theirs is the name that
// the work file gives the copy, and that name opens the copy itself.
TEST_F(FileAreas, TheWorkFileNamesTheCopyWhateverOrderTheHostListsLongNamesIn) {
  drives.write('C', "UPLOADS/newgame-new.zip", "the new upload");
  for (const char* name : {"newgame-b0.zip", "newgame-c0.zip", "newgame-a0.zip"})
    drives.write('D', std::string("FILES/") + name, name);
  const std::vector<std::string> listed = listing_order(drives.path('D', "FILES"));
  SCOPED_TRACE("listed as " + listed[0] + ", " + listed[1] + ", " + listed[2]);

  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "n", "y", "D:\\FILES", "3", "n"}));
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string work = drives.read('C', "TEMP/WORKFILE.DAT");
  const std::string named = work.substr(0, work.find(' '));
  EXPECT_EQ(named, "NEWGAMEN.ZIP") << work;
  for (const std::string& alias : emulator_aliases(listing_order(drives.path('D', "FILES"))))
    EXPECT_NE(alias, named);
  EXPECT_EQ(drives.read('D', "FILES/" + named), "the new upload");
  for (const std::string& name : listing_order(drives.path('D', "FILES")))
    if (name.starts_with("newgame-")) {
      EXPECT_EQ(drives.read('D', "FILES/" + name), name);
    }
}

// With a state folder that cannot be made, the aliases that the review has shown still hold for
// the whole run: newgame-alpha.zip, arriving while the sysop reviews newgame-deluxe.zip as
// NEWGAM~1.ZIP and sorting first, cannot take that name, and the approved name copies the file
// reviewed. Standard error says once that the names cannot be kept for later runs.
TEST_F(FileAreas, AliasesShownHoldForTheRunWhenTheStateFolderCannotKeepThem) {
  drives.write('C', "UPLOADS/newgame-deluxe.zip", "the reviewed file");
  fs::create_directories(drives.path('D', "DEST"));
  drives.write('C', "NOSTATE", "a file, so no folder can be made under it");
  auto environment = drives.environment();
  environment["XDG_STATE_HOME"] = drives.path('C', "NOSTATE/state").string();
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun review(built_program("quilldock"), "C:\\UPLOADS\r\n", environment, drives.path('C', "TEMP"),
                       open_input);
  ASSERT_TRUE(review.wait_for_output("NEWGAM~1.ZIP")) << review.output();
  drives.write('C', "UPLOADS/newgame-alpha.zip", "the newcomer");
  review.write_input(replies({"n", "y", "D:\\DEST", "1", "n"}));
  review.close_input();
  ASSERT_EQ(review.wait_for_exit(), 0) << review.output();
  EXPECT_EQ(drives.read('D', "DEST/NEWGAM~1.ZIP"), "the reviewed file") << review.output();
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEWGAM~1.ZIP  D:\\DEST        1             0 \r\n");
  const std::string note = "quilldock: the state folder cannot keep the DOS names";
  std::size_t at = review.output().find(note);
  EXPECT_NE(at, std::string::npos) << review.output();
  EXPECT_EQ(review.output().find(note, at + 1), std::string::npos) << review.output();
}

// The kept aliases decide which file a DOS name opens, so tables that others may write are not
// used: with the names folder writable by all, the aliases are given as if nothing were kept.
TEST_F(FileAreas, KeptAliasesThatOthersMayWriteAreNotUsed) {
  auto environment = drives.environment();
  const fs::path state = drives.path('C', "STATE");
  environment["XDG_STATE_HOME"] = state.string();
  auto listed = [&] {
    test_support::ChildSettings settings;
    for (const auto& [name, value] : environment) settings.environment[name] = value;
    return test_support::run_interpreter(drives.root('C'), "DIR C:\\UPLOADS\\NEWGAM~1.ZIP", settings).output;
  };
  // newgame-b.zip is listed first, alone, and keeps NEWGAM~1.ZIP when newgame-a.zip comes.
  drives.write('C', "UPLOADS/newgame-b.zip", "bb");
  ASSERT_NE(listed().find("NEWGAM~1 ZIP             2 "), std::string::npos);
  drives.write('C', "UPLOADS/newgame-a.zip", "a");
  ASSERT_NE(listed().find("NEWGAM~1 ZIP             2 "), std::string::npos) << listed();
  fs::permissions(state / "quilldock" / "names", fs::perms::all);
  std::string untrusted = listed();
  EXPECT_NE(untrusted.find("NEWGAM~1 ZIP             1 "), std::string::npos) << untrusted;
}

}  // namespace
}  // namespace tests
