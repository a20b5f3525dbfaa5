// QUILLDOCK_ARCHIVES: the archive kinds whose description the review offers. Unset, ZIP and ARJ
// alone, as ever; set, each kind it names, shown through the interpreter's VIEWDIZ.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/archivers.h"
#include "testing/drive_trees.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string question = "Read this file's description information? ";

class ArchiveKinds : public ::testing::Test {
 protected:
  // An archive of FILE_ID.DIZ holding the given description, made by the tool in a work folder.
  void make(const std::string& archive, const std::string& text, std::vector<std::string> command) {
    fs::path work = drives.path('C', "WORK");
    fs::create_directories(work);
    fs::create_directories(drives.path('C', "UPLOADS"));
    write_file(work / "FILE_ID.DIZ", text);
    for (std::string& word : command)
      if (word == "ARCHIVE") word = drives.path('C', "UPLOADS/" + archive).string();
    ChildResult made = test_support::run_archiver(work, command);
    ASSERT_EQ(made.status, 0) << made.output;
    fs::remove_all(work);
  }

  ChildResult review(const std::map<std::string, std::string>& settings,
                     const std::vector<std::string>& lines) {
    std::map<std::string, std::string> environment = drives.environment();
    for (const auto& [name, value] : settings) environment[name] = value;
    return run_with_arguments(built_program("quilldock"), {}, replies(lines), environment,
                              drives.path('C', "TEMP"));
  }

  TempDrives drives;
};

TEST_F(ArchiveKinds, EachKindNamedIsOfferedAndShownAsAZipIs) {
  make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", "NEWGAME: a zip\r\n");
  make_archive(drives.path('C', "UPLOADS"), "OLD.ARJ", "OLD: not offered\r\n");
  make("TOOLS.LZH", "TOOLS: an lzh\r\n", {"lha", "a", "ARCHIVE", "FILE_ID.DIZ"});
  make("PACK.7Z", "PACK: a 7z\r\n", {"7zz", "a", "-bd", "-bso0", "ARCHIVE", "FILE_ID.DIZ"});
  make("SRC.TGZ", "SRC: a tgz\r\n", {"tar", "czf", "ARCHIVE", "FILE_ID.DIZ"});
  // Listed under its alias, which ends in .GZ as the host name does.
  make("src-2.tar.gz", "SRC2: a tar.gz\r\n", {"tar", "czf", "ARCHIVE", "FILE_ID.DIZ"});
  // Blanks and commas between the kinds, any case; ARJ is left out.
  ChildResult run =
      review({{"QUILLDOCK_ARCHIVES", "zip, lzh 7Z,,tgz gz"}}, {"C:\\UPLOADS", "y", "n",  // NEWGAME.ZIP
                                                               "n",         // OLD.ARJ: no question
                                                               "y", "n",    // PACK.7Z
                                                               "y", "n",    // SRC-2T~1.GZ
                                                               "y", "n",    // SRC.TGZ
                                                               "y", "n"});  // TOOLS.LZH
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors.find("no reader"), std::string::npos) << run.errors;
  for (const std::string& turn : std::vector<std::string>{
           "NEWGAME.ZIP\r\n" + question +
               "y\r\nSearching ZIP: NEWGAME.ZIP\r\n Extracting: FILE_ID.DIZ\r\nNEWGAME: a zip\r\n",
           "\r\nDo you wish to add this file to the database ? n\r\n\r\nDo you wish",  // OLD.ARJ's plain turn
           "PACK.7Z\r\n" + question +
               "y\r\nSearching 7Z: PACK.7Z\r\n Extracting: FILE_ID.DIZ\r\nPACK: a 7z\r\n",
           "SRC-2T~1.GZ\r\n= src-2.tar.gz\r\n" + question +
               "y\r\nSearching GZ: SRC-2T~1.GZ\r\n Extracting: FILE_ID.DIZ\r\nSRC2: a tar.gz\r\n",
           "SRC.TGZ\r\n" + question +
               "y\r\nSearching TGZ: SRC.TGZ\r\n Extracting: FILE_ID.DIZ\r\nSRC: a tgz\r\n",
           "TOOLS.LZH\r\n" + question +
               "y\r\nSearching LZH: TOOLS.LZH\r\n Extracting: FILE_ID.DIZ\r\nTOOLS: an lzh\r\n",
       })
    EXPECT_NE(run.output.find(turn), std::string::npos) << turn << "\n" << run.output;
  EXPECT_EQ(run.output.find("OLD: not offered"), std::string::npos);
}

TEST_F(ArchiveKinds, UnsetOffersZipAndArjAlone) {
  make("TOOLS.LZH", "TOOLS: an lzh\r\n", {"lha", "a", "ARCHIVE", "FILE_ID.DIZ"});
  ChildResult run = review({}, {"C:\\UPLOADS", "n"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.output.find(question), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("TOOLS.LZH"), std::string::npos)
      << "no name is shown for a file of no offered kind";
}

TEST_F(ArchiveKinds, AMissingReaderIsOneLineAndTheReviewGoesOn) {
  make("TOOLS.LZH", "TOOLS: an lzh\r\n", {"lha", "a", "ARCHIVE", "FILE_ID.DIZ"});
  drives.write('C', "UPLOADS/WHATS.NEW", "news\r\n");
  fs::create_directories(drives.path('C', "EMPTY"));
  ChildResult run = review({{"QUILLDOCK_ARCHIVES", "LZH"}, {"PATH", drives.path('C', "EMPTY").string()}},
                           {"C:\\UPLOADS", "y", "n", "y", "D:\\", "1", "n"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_NE(
      run.output.find(question + "y\r\nLZH: no reader installed (apt-get install unar)\r\n\r\nDo you wish"),
      std::string::npos)
      << run.output;
  EXPECT_EQ(drives.read('D', "WHATS.NEW"), "news\r\n");
}

TEST_F(ArchiveKinds, AnUnknownKindEndsTheRunBeforeItTouchesAnything) {
  drives.write('C', "UPLOADS/A.TXT", "a\r\n");
  test_support::DriveTrees before = test_support::trees_of(drives);
  for (const char* setting : {"ZIP SIT", "", " , "}) {
    ChildResult run = review({{"QUILLDOCK_ARCHIVES", setting}}, {"C:\\UPLOADS", "n"});
    EXPECT_EQ(run.status, 2) << setting;
    EXPECT_EQ(run.output, "") << setting;
    EXPECT_NE(run.errors.find("QUILLDOCK_ARCHIVES"), std::string::npos) << setting << run.errors;
    EXPECT_TRUE(test_support::trees_of(drives) == before) << setting;
  }
  ChildResult named = review({{"QUILLDOCK_ARCHIVES", "zip sit"}}, {});
  EXPECT_EQ(
      named.errors,
      "quilldock: QUILLDOCK_ARCHIVES: no description view for the kind SIT (known: ZIP ARJ LZH LHA ARC PAK "
      "ZOO RAR 7Z CAB TAR TGZ GZ)\n");
}

}  // namespace
}  // namespace tests
