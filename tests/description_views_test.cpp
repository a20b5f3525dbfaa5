// The description views as the sysop meets them: what they show, and that they touch no file of
// the drives beyond what the run itself writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/drive_trees.h"
#include "testing/stored_zip.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

using test_support::DriveTrees;
using test_support::trees_of;

// The files that every run writes in C:\TEMP.
const std::vector<std::string> run_files = {"TEMP/FILELIST.BBS", "TEMP/FILES.BBS", "TEMP/WORKFILE.DAT"};

struct StartingPlace {
  const char* name;
  const char* working_directory;  // below C:
  const char* source_reply;
};

void PrintTo(const StartingPlace& place, std::ostream* out) { *out << place.name; }

class ArjView : public ::testing::TestWithParam<StartingPlace> {
 protected:
  TempDrives drives;
};

// An upload that is itself a description, and one the sysop keeps in C:\TEMP, beside an ARJ
// archive whose description is read first: the view deletes neither, leaves nothing behind, and
// --undo gives back the drives as they were.
TEST_P(ArjView, WorksInAFolderOfItsOwnAndTouchesNoOtherFile) {
  const StartingPlace& place = GetParam();
  make_archive(drives.path('C', "UPLOADS"), "TOOLS.ARJ", "TOOLS: sysop tools\r\n");
  drives.write('C', "UPLOADS/UPDATE.DIZ", "an upload of its own\r\n");
  drives.write('C', "TEMP/KEEP.DIZ", "the sysop's own description\r\n");
  DriveTrees before = trees_of(drives);

  ChildResult run = run_with_arguments(built_program("quilldock"), {},
                                       replies({place.source_reply, "y", "n",  // TOOLS.ARJ: viewed
                                                "y", "D:\\", "1", "n"}),       // UPDATE.DIZ: added
                                       drives.environment(), drives.path('C', place.working_directory));
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("TOOLS: sysop tools\r\n\r\nDo you wish to add"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("File not copied"), std::string::npos) << run.output;
  EXPECT_EQ(drives.read('D', "UPDATE.DIZ"), "an upload of its own\r\n");

  DriveTrees after = trees_of(drives);
  for (const std::string& file : run_files) {
    EXPECT_TRUE(after.c.count(file)) << file;
    after.c.erase(file);
    before.c.erase(file);
  }
  EXPECT_EQ(after.c, before.c) << "the view left or took a file on C:";

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output << undo.errors;
  EXPECT_NE(undo.output.find("The run is taken back.\n"), std::string::npos) << undo.output;
  EXPECT_EQ(drives.read('C', "UPLOADS/UPDATE.DIZ"), "an upload of its own\r\n");
  EXPECT_EQ(drives.read('C', "TEMP/KEEP.DIZ"), "the sysop's own description\r\n");
  EXPECT_FALSE(drives.exists('D', "UPDATE.DIZ"));
}

INSTANTIATE_TEST_SUITE_P(Places, ArjView,
                         ::testing::Values(StartingPlace{"FromTheUploadFolder", "UPLOADS", ""},
                                           StartingPlace{"FromTemp", "TEMP", "C:\\UPLOADS"}),
                         [](const ::testing::TestParamInfo<StartingPlace>& info) { return info.param.name; });

// unzip skips a member whose name is too long for it (status 11): the view says so in its place,
// and the description after it is shown under its own name.
TEST(ZipView, AMemberThatUnzipSkipsIsReportedAndTheNextStandsUnderItsOwnName) {
  TempDrives drives;
  const std::string long_name = std::string(4996, 'L') + ".DIZ";
  std::filesystem::create_directories(drives.path('C', "UPLOADS"));
  test_support::write_stored_zip(drives.path('C', "UPLOADS/LONG.ZIP"),
                                 {{long_name, "the long-named member's text\r\n"},
                                  {"FILE_ID.DIZ", "LONG: the archive's own description\r\n"}});
  // unzip's own warnings go to standard error, apart.
  ChildResult run = run_quilldock_with_arguments(drives, {}, replies({"C:\\UPLOADS", "y", "n"}));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(
      run.output.find(" Extracting: " + long_name + "\r\nPKUNZIP: not extracted by unzip, not shown - " +
                      long_name + "\r\n Extracting: FILE_ID.DIZ\r\nLONG: the archive's own description\r\n"),
      std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("the long-named member's text"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tests
