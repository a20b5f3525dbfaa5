// quilldock from start to end, scripted: replies on standard input, files compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive_member_name.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

const std::string newgame_description = "NEWGAME: a new game\r\n";

class QuilldockRun : public ::testing::Test {
 protected:
  // The worked example's upload folder: NEWGAME.ZIP, TOOLS.ARJ, READ.ME, README and OLD.
  void make_worked_example_folder() {
    make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", newgame_description);
    make_archive(drives.path('C', "UPLOADS"), "TOOLS.ARJ", "TOOLS: sysop tools\r\n");
    drives.write('C', "UPLOADS/READ.ME", "read me\r\n");
    drives.write('C', "UPLOADS/README", "readme\r\n");
    std::filesystem::create_directories(drives.path('C', "UPLOADS/OLD"));
    std::filesystem::create_directories(drives.path('D', "GAMES"));
    std::filesystem::create_directories(drives.path('D', "UTILS"));
  }

  TempDrives drives;
};

// Each text must appear in the transcript after the one before it.
void expect_in_order(const std::string& transcript, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const auto& text : texts) {
    std::size_t found = transcript.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << text << "\n"
                                        << transcript;
    at = found + text.size();
  }
}

TEST_F(QuilldockRun, WorkedExampleGivesItsFilesByteForByte) {
  make_worked_example_folder();
  // The listing is sorted by name: NEWGAME.ZIP, OLD, READ.ME, README, TOOLS.ARJ.
  ChildResult result = run_quilldock(
      drives,
      replies({"C:\\UPLOADS", "y", "y", "D:\\GAMES", "12", "y", "5",  // NEWGAME.ZIP, description shown
               "n",                                                   // OLD
               "n",                                                   // READ.ME
               "n",                                                   // README
               "n", "y", "D:\\UTILS", "7", "n"}));                    // TOOLS.ARJ, no cost of its own
  EXPECT_EQ(result.status, 0) << result.output;

  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"),
            "\r\n\r\nNEWGAME.ZIP\r\nOLD\r\nREAD.ME\r\nREADME\r\nTOOLS.ARJ\r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"),
            "NEWGAME.ZIP   D:\\GAMES       12            5 \r\n"
            "TOOLS.ARJ     D:\\UTILS       7             5 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEWGAME.ZIP    5 \r\n");
  EXPECT_EQ(drives.read('D', "GAMES/NEWGAME.ZIP"), drives.read('C', "UPLOADS/NEWGAME.ZIP"));
  EXPECT_EQ(drives.read('D', "UTILS/TOOLS.ARJ"), drives.read('C', "UPLOADS/TOOLS.ARJ"));

  expect_in_order(
      result.output,
      {" QUILLDOCK\r\n", "QUILLDOCK will do this:\r\n\r\n",
       "Builds a script file for use by WCFILE to allow auto-adding files\r\n\r\n",
       "Where are the files (drive\\dir) located ? C:\\UPLOADS\r\n", "NEWGAME.ZIP\r\n",
       "Read this file's description information? y\r\n", "NEWGAME: a new game",
       "Do you wish to add this file to the database ? y\r\n",
       "COPY File to what filepath (DRIVE:\\DIR)..? D:\\GAMES\r\n",
       "What is the WILDCAT Area Number matching this filepath? 12\r\n", "Copying the file to :D:\\GAMES\r\n",
       "1 file(s) copied", "Do you wish to place a 'cost' on this file (Y\\N) ? y\r\n",
       "What is the 'cost' to download this file ? 5\r\n",
       "\r\nDo you wish to add this file to the database ? n\r\n",  // OLD: no name shown
       "TOOLS.ARJ\r\n", "Read this file's description information? n\r\n"});
}

TEST_F(QuilldockRun, EmptyUploadFolderEndsNormallyWithAnEmptyWorkFile) {
  std::filesystem::create_directories(drives.path('C', "UPLOADS"));
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"), "\r\n\r\n");
  EXPECT_TRUE(drives.exists('C', "TEMP/WORKFILE.DAT"));
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "");
}

TEST_F(QuilldockRun, DestinationZeroIsCopiedAndCostedButGetsNoWorkLine) {
  drives.write('C', "UPLOADS/A.TXT", "a\r\n");
  drives.write('C', "UPLOADS/B.TXT", "b\r\n");
  ChildResult result =
      run_quilldock(drives, replies({"C:\\UPLOADS", "y", "0", "1", "y", "25",  // A.TXT to "0", cost 25
                                     "y", "D:\\", "2", "n"}));                 // B.TXT carries the cost 25
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "A.TXT          25 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "B.TXT         D:\\            2             25 \r\n");
  // COPY C:\UPLOADS\A.TXT 0 copies into the file 0 of the working directory.
  EXPECT_EQ(drives.read('C', "TEMP/0"), "a\r\n");
  EXPECT_EQ(drives.read('D', "B.TXT"), "b\r\n");
}

TEST_F(QuilldockRun, WorkLineZonesFollowTheDestinationsLength) {
  drives.write('C', "UPLOADS/A.TXT", "a");
  drives.write('C', "UPLOADS/B.TXT", "b");
  drives.write('C', "UPLOADS/C.TXT", "c");
  std::filesystem::create_directories(drives.path('D', "LONGDIR1/SUB"));
  std::filesystem::create_directories(drives.path('D', "X"));
  ChildResult result = run_quilldock(
      drives, replies({"C:\\UPLOADS", "y", "", "3", "n",          // empty destination: area in column 29
                       "y", "D:\\LONGDIR1\\SUB", "7", "y", "-5",  // 15 characters: area in 43
                       "y", "D:\\X", "", "y", ""}));              // empty area and empty cost give 0
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"),
            "A.TXT                        3             0 \r\n"
            "B.TXT         D:\\LONGDIR1\\SUB              7            -5 \r\n"
            "C.TXT         D:\\X           0             0 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "B.TXT         -5 \r\nC.TXT          0 \r\n");
}

TEST_F(QuilldockRun, CostsAreAppendedAfterEarlierLinesAndOverAnEndOfFileMark) {
  drives.write('C', "TEMP/COSTFILE.DAT", "OLD.ZIP        1 \r\n\x1a");
  drives.write('C', "UPLOADS/A.TXT", "a");
  drives.write('C', "UPLOADS/B.TXT", "b");
  ChildResult result = run_quilldock(
      drives, replies({"C:\\UPLOADS", "y", "D:\\", "1", "y", "2.5", "y", "D:\\", "1", "y", ".5"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"),
            "OLD.ZIP        1 \r\nA.TXT          2.5 \r\nB.TXT          .5 \r\n");
}

// A cost file joined under DOS with COPY /A keeps a mark with lines after it that no reader
// sees; the new line takes the mark's place and the hidden bytes do not come back behind it.
TEST_F(QuilldockRun, AnAppendCutsTheLinesHiddenBehindAnEndOfFileMark) {
  drives.write('C', "TEMP/COSTFILE.DAT",
               "OLD.ZIP        1 \r\n\x1aHIDDEN.ZIP     9 \r\nOTHER.ZIP      3 \r\n");
  drives.write('C', "UPLOADS/A.TXT", "a");
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "y", "D:\\", "1", "y", "2.5"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "OLD.ZIP        1 \r\nA.TXT          2.5 \r\n");
}

TEST_F(QuilldockRun, ArjDescriptionsInARowShowEachArchivesOwn) {
  make_archive(drives.path('C', "UPLOADS"), "FIRST.ARJ", "the first description\r\n");
  make_archive(drives.path('C', "UPLOADS"), "SECOND.ARJ", "the second description\r\n");
  // The working directory holds no .DIZ file at the first view.
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "y", "n", "y", "n"}));
  EXPECT_EQ(result.status, 0) << result.output;
  expect_in_order(result.output,
                  {"FIRST.ARJ\r\n", "the first description", "SECOND.ARJ\r\n", "the second description"});
  // Each view extracts into a folder of its own, which goes with it.
  EXPECT_FALSE(drives.exists('C', "TEMP/FILE_ID.DIZ"));
  EXPECT_FALSE(drives.exists('C', "TEMP/ARJVIEW.000"));
}

// DOS names are case-blind: an ARJ archive's file_id.diz is its description as FILE_ID.DIZ is.
TEST_F(QuilldockRun, ArjViewsShowALowerCaseDescription) {
  make_archive(drives.path('C', "UPLOADS"), "LOWER.ARJ", "the lower-case description\r\n");
  rename_archive_member(drives.path('C', "UPLOADS/LOWER.ARJ"), "FILE_ID.DIZ", "file_id.diz");
  make_archive(drives.path('C', "UPLOADS"), "UPPER.ARJ", "the upper-case description\r\n");
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "y", "n", "y", "n"}));
  EXPECT_EQ(result.status, 0) << result.output;
  expect_in_order(result.output, {"LOWER.ARJ\r\n", "the lower-case description", "UPPER.ARJ\r\n",
                                  "the upper-case description"});
  EXPECT_EQ(result.output.find("File not found"), std::string::npos) << result.output;
  EXPECT_FALSE(drives.exists('C', "TEMP/file_id.diz"));
  EXPECT_FALSE(drives.exists('C', "TEMP/FILE_ID.DIZ"));
}

TEST_F(QuilldockRun, RepliesEndingEarlyFailWithInputPastEndKeepingEarlierWorkLines) {
  drives.write('C', "UPLOADS/A.TXT", "a");
  drives.write('C', "UPLOADS/B.TXT", "b");
  ChildResult result = run_quilldock(drives, replies({"C:\\UPLOADS", "y", "D:\\", "4", "n"}));
  EXPECT_EQ(result.status, 62) << result.output;
  EXPECT_NE(result.output.find("\r\nInput past end of file in module TANGENT7 at address "),
            std::string::npos)
      << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "A.TXT         D:\\            4             0 \r\n");
}

// A reply file written with line feeds alone runs as one long reply: the run still ends with 62,
// and standard error (never the transcript) says why and how to mend the file; input that ends
// otherwise has only the failure's own line there.
TEST_F(QuilldockRun, RepliesWithLineFeedsOnlyAreExplainedOnStandardError) {
  drives.write('C', "UPLOADS/A.TXT", "a");
  const std::string failure = "quilldock: Input past end of file\n";
  const std::string rule = failure +
                           "quilldock: Input ended inside a reply that holds line feeds: a reply ends with a "
                           "carriage return, a line feed is ignored; mend the file with: sed -i 's/$/\\r/' "
                           "FILE\n";
  struct Case {
    std::string input;
    std::string error;
  };
  for (const Case& c : {
           Case{"C:\\UPLOADS\ny\nD:\\\n1\nn\n", rule},  // a Linux editor's reply file
           Case{"C:\\UPLOADS\r\ny\n", rule},            // the line feeds come later
           Case{"C:\\UPLOADS\r\ny\r\n", failure},       // ends between two replies
           Case{"C:\\UPLOADS\r\ny", failure},           // ends inside a reply, but no line feed
       }) {
    ChildResult result = run_quilldock_with_arguments(drives, {}, c.input);
    EXPECT_EQ(result.status, 62) << c.input << result.output;
    EXPECT_NE(result.output.find("Input past end of file in module TANGENT7"), std::string::npos) << c.input;
    EXPECT_EQ(result.output.find("a reply ends with"), std::string::npos) << c.input;
    EXPECT_EQ(result.errors, c.error) << c.input;
  }
  // --help states the rule.
  ChildResult help = run_quilldock_with_arguments(drives, {"--help"});
  EXPECT_NE(help.output.find("a carriage return ends a reply and a\nline feed is ignored"), std::string::npos)
      << help.output;
}

// A destination that is no directory gets no COPY, and a COPY that reports no copy gets no
// work-file line: WCFILE is never told of a file that is not there. Each such turn still asks
// the cost question, so the replies after it stay in step.
TEST_F(QuilldockRun, AFileThatIsNotCopiedGetsANoticeAndNoWorkLine) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) {
    drives.write('C', std::string("UPLOADS/") + name, std::string("upload ") + name + "\r\n");
  }
  std::filesystem::create_directories(drives.path('C', "UPLOADS/OLD"));
  std::filesystem::create_directories(drives.path('D', "FILES"));
  drives.write('D', "FILE.TXT", "not a folder\r\n");
  ChildResult result = run_quilldock(
      drives, replies({"C:\\UPLOADS",                                   //
                       "y",           "D:\\GAMS",       "1", "n",       // A.TXT: a folder that does not exist
                       "y",           "D:\\FILE.TXT",   "2", "n",       // B.TXT: a file, not a folder
                       "y",           "D:\\FILES\\*.*", "3", "y", "7",  // C.TXT: a pattern; the cost is kept
                       "y",           "D:\\FILES",      "4", "n",       // D.TXT: copied
                       "y",           "C:\\UPLOADS",    "6", "n",       // E.TXT: onto itself
                       "y",           "D:\\FILES",      "5", "n"}));    // OLD: a folder, COPY copies nothing
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "D.TXT         D:\\FILES       4             7 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "C.TXT          7 \r\n");
  EXPECT_FALSE(drives.exists('D', "GAMS"));
  EXPECT_EQ(drives.read('D', "FILE.TXT"), "not a folder\r\n");
  std::vector<std::string> in_files;
  for (const auto& entry : std::filesystem::directory_iterator(drives.path('D', "FILES")))
    in_files.push_back(entry.path().filename().string());
  EXPECT_EQ(in_files, std::vector<std::string>{"D.TXT"});

  const std::string notice = "File not copied: no work-file line\r\n";
  expect_in_order(
      result.output,
      {"Copying the file to :D:\\GAMS\r\n", notice, "\r\nDo you wish to place",
       "Copying the file to :D:\\FILE.TXT\r\n", notice, "Copying the file to :D:\\FILES\\*.*\r\n", notice,
       "Copying the file to :D:\\FILES\r\n", "1 file(s) copied", "Copying the file to :C:\\UPLOADS\r\n",
       "File cannot be copied onto itself\r\n", notice, "Copying the file to :D:\\FILES\r\n", notice});
  std::size_t notices = 0;
  for (std::size_t at = 0; (at = result.output.find(notice, at)) != std::string::npos; at += notice.size())
    ++notices;
  EXPECT_EQ(notices, 5u) << result.output;
  EXPECT_EQ(drives.read('C', "UPLOADS/E.TXT"), "upload E.TXT\r\n");
}

// A source that is not an existing directory ends the run before DIR with the error that the
// path gives, and every file of C:\TEMP keeps what it held.
TEST_F(QuilldockRun, ASourceThatIsNotAFolderEndsTheRunAndWritesNothing) {
  struct Case {
    const char* source;
    int error;
    const char* message;
  };
  for (const Case& c : {
           Case{"C:\\UPLAODS", 76, "Path not found"},         // a typo
           Case{"E:\\UPLOADS", 76, "Path not found"},         // a drive that is not mapped
           Case{"E:", 68, "Device unavailable"},              // its current directory
           Case{"C:\\UPLOADS\\A.TXT", 76, "Path not found"},  // a file
           Case{"C:\\UPLOADS\\*.*", 76, "Path not found"},    // a pattern
       }) {
    TempDrives fresh;
    fresh.write('C', "UPLOADS/A.TXT", "a\r\n");
    for (const char* file : {"FILELIST.BBS", "FILES.BBS", "WORKFILE.DAT", "COSTFILE.DAT"})
      fresh.write('C', std::string("TEMP/") + file, std::string("last run's ") + file + "\r\n");
    ChildResult result = run_quilldock(fresh, std::string(c.source) + "\r\ny\r\nD:\\\r\n");
    EXPECT_EQ(result.status, c.error) << c.source << "\n" << result.output;
    EXPECT_NE(result.output.find(std::string("\r\n") + c.message + " in module TANGENT7 at address "),
              std::string::npos)
        << c.source << "\n"
        << result.output;
    for (const char* file : {"FILELIST.BBS", "FILES.BBS", "WORKFILE.DAT", "COSTFILE.DAT"})
      EXPECT_EQ(fresh.read('C', std::string("TEMP/") + file), std::string("last run's ") + file + "\r\n")
          << c.source;
    EXPECT_EQ(result.output.find("Do you wish to add"), std::string::npos) << c.source;
  }
}

// An interpreter that writes no listing (here one that runs nothing) leaves the last run's
// listing emptied, and the run ends with File not found instead of reviewing the old files again.
TEST_F(QuilldockRun, AListingThatDirDidNotWriteEndsTheRun) {
  drives.write('C', "UPLOADS/A.TXT", "a\r\n");
  drives.write('C', "TEMP/FILELIST.BBS", "OLD      ZIP        12 12-24-26  4:19a\r\n");
  drives.write('C', "TEMP/FILES.BBS", "OLD.ZIP\r\n");
  drives.write('C', "TEMP/WORKFILE.DAT", "last run's work\r\n");
  auto environment = drives.environment();
  environment["COMSPEC"] = "/bin/true";
  ChildResult result =
      run_scripted(built_program("quilldock"), "C:\\UPLOADS\r\nn\r\n", environment, drives.path('C', "TEMP"));
  EXPECT_EQ(result.status, 53) << result.output;
  EXPECT_NE(result.output.find("\r\nFile not found in module TANGENT7 at address "), std::string::npos)
      << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/FILELIST.BBS"), "");
  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"), "OLD.ZIP\r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "last run's work\r\n");
}

// The empty source is the working directory, as DIR lists it; COPY and the description view
// then take the files from there, not from the drive's root.
TEST_F(QuilldockRun, TheEmptySourceIsTheWorkingDirectoryForEveryCommand) {
  make_archive(drives.path('C', "TEMP"), "NEWGAME.ZIP", newgame_description);
  make_archive(drives.root('C'), "NEWGAME.ZIP", "the root's other game\r\n");
  std::filesystem::create_directories(drives.path('D', "GAMES"));
  // The listing of C:\TEMP names FILELIST.BBS (being written) and then NEWGAME.ZIP.
  ChildResult result = run_quilldock(drives, replies({"", "n", "y", "y", "D:\\GAMES", "12", "n"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/FILES.BBS"), "\r\n\r\nFILELIST.BBS\r\nNEWGAME.ZIP\r\n");
  expect_in_order(result.output, {"NEWGAME.ZIP\r\n", "NEWGAME: a new game", "1 file(s) copied"});
  EXPECT_EQ(result.output.find("the root's other game"), std::string::npos) << result.output;
  EXPECT_EQ(drives.read('D', "GAMES/NEWGAME.ZIP"), drives.read('C', "TEMP/NEWGAME.ZIP"));
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEWGAME.ZIP   D:\\GAMES       12            0 \r\n");
  // The journal took the same file for the upload: the copy is taken back as one that was made.
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output << undo.errors;
  EXPECT_FALSE(std::filesystem::exists(drives.path('D', "GAMES/NEWGAME.ZIP"))) << undo.output;
}

// An interpreter that reports nothing of what its commands do (here ours, with its report
// channel closed) runs the review as before, judged by the files it leaves; the run says once
// that its journal cannot follow the commands, and --undo then gives back C:\TEMP's files only.
TEST_F(QuilldockRun, AnInterpreterThatReportsNothingLeavesCopiesOutOfTheJournal) {
  drives.write('C', "UPLOADS/A.TXT", "upload\r\n");
  std::filesystem::create_directories(drives.path('D', "FILES"));
  drives.write('C', "TEMP/WORKFILE.DAT", "last run's work\r\n");
  const std::filesystem::path script = drives.path('C', "SILENT.SH");
  write_file(script, "#!/bin/sh\nexec 3>&-\nexec '" + built_program("command").string() + "' \"$@\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  auto environment = drives.environment();
  environment["COMSPEC"] = script.string();
  ChildResult result =
      run_with_arguments(built_program("quilldock"), {}, replies({"C:\\UPLOADS", "y", "D:\\FILES", "4", "n"}),
                         environment, drives.path('C', "TEMP"));
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "A.TXT         D:\\FILES       4             0 \r\n");
  EXPECT_EQ(drives.read('D', "FILES/A.TXT"), "upload\r\n");
  EXPECT_NE(result.errors.find("does not report what its commands do"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;  // said once

  ChildResult undo =
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", environment, drives.path('C', "TEMP"));
  EXPECT_EQ(undo.status, 0) << undo.output << undo.errors;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "last run's work\r\n");
  EXPECT_EQ(drives.read('D', "FILES/A.TXT"), "upload\r\n");
}

}  // namespace
}  // namespace tests
