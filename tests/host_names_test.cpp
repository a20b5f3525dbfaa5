// The long host name behind an alias: "Long Name Utility 2024.zip" and "... 2025.zip" are reviewed
// as LONGNA~1.ZIP and LONGNA~2.ZIP, and only the name behind each tells them apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string add_question = "Do you wish to add this file to the database ? n\r\n";
const std::string description_question = "Read this file's description information? n\r\n";

TEST(HostNames, AnAliasShowsTheLongNameBehindItAndAn83NameShowsNone) {
  TempDrives drives;
  make_archive(drives.path('C', "UPLOADS"), "Long Name Utility 2024.zip", "2024's\r\n");
  make_archive(drives.path('C', "UPLOADS"), "Long Name Utility 2025.zip", "2025's\r\n");
  make_archive(drives.path('C', "UPLOADS"), "PLAIN.ZIP", "plain\r\n");
  drives.write('C', "UPLOADS/read me \x1b[2J.txt", "escape bytes in the name\r\n");
  drives.write('C', "UPLOADS/notes.txt", "an 8.3 name in lower case\r\n");
  // Sorted: LONGNA~1.ZIP, LONGNA~2.ZIP, NOTES.TXT, PLAIN.ZIP, README~1.TXT.
  ChildResult run = run_quilldock(drives, replies({"C:\\UPLOADS", "n", "n", "n", "n", "n", "n", "n", "n"}));
  ASSERT_EQ(run.status, 0) << run.output;
  std::size_t from = run.output.find("LONGNA~1.ZIP");
  ASSERT_NE(from, std::string::npos) << run.output;
  const std::string turns[] = {
      "LONGNA~1.ZIP\r\n= Long Name Utility 2024.zip\r\n" + description_question + "\r\n" + add_question,
      "LONGNA~2.ZIP\r\n= Long Name Utility 2025.zip\r\n" + description_question + "\r\n" + add_question,
      "\r\n" + add_question,  // NOTES.TXT: its own DOS name, no line
      "PLAIN.ZIP\r\n" + description_question + "\r\n" + add_question,
      "= read me \x1b[2J.txt\r\n\r\n" + add_question,  // README~1.TXT
  };
  std::string expected;
  for (const std::string& turn : turns) expected += turn;
  EXPECT_EQ(run.output.substr(from), expected);
}

// --history shows the long name behind each alias that a run copied, on the line after its copy;
// a copy of an 8.3 name has no such line.
TEST(HostNames, TheHistoryShowsTheLongNameBehindEachAliasCopied) {
  TempDrives drives;
  drives.write('C', "UPLOADS/Long Name Utility 2024.txt", "2024's\r\n");
  drives.write('C', "UPLOADS/read me \x1b[2J.txt", "escape bytes in the name\r\n");
  drives.write('C', "UPLOADS/notes.txt", "an 8.3 name in lower case\r\n");
  fs::create_directories(drives.path('D', "GAMES"));
  // Sorted: LONGNA~1.TXT, NOTES.TXT, README~1.TXT; each added to D:\GAMES.
  ChildResult run = run_quilldock(drives, replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n", "y",
                                                   "D:\\GAMES", "2", "n", "y", "D:\\GAMES", "3", "n"}));
  ASSERT_EQ(run.status, 0) << run.output;
  ChildResult history = run_quilldock_with_arguments(drives, {"--history"});
  EXPECT_NE(history.output.find("  LONGNA~1.TXT to D:\\GAMES, area 1\n"
                                "  = Long Name Utility 2024.txt\n"
                                "  NOTES.TXT    to D:\\GAMES, area 2\n"
                                "  README~1.TXT to D:\\GAMES, area 3\n"
                                "  = read me \x1b[2J.txt\n"),
            std::string::npos)
      << history.output;
}

}  // namespace
}  // namespace tests
