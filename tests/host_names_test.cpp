// The long host name behind an alias: "Long Name Utility 2024.zip" and "... 2025.zip" are reviewed
// as LONGNA~1.ZIP and LONGNA~2.ZIP, and only the name behind each tells them apart.
#include <gtest/gtest.h>

#include <string>

#include "tests/scripted_run.h"
#include "tests/upload_folder.h"

namespace tests {
namespace {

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

}  // namespace
}  // namespace tests
