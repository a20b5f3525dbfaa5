// tollsum from start to end: the cost file rebuilt from the work file, byte for byte.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/scripted_run.h"

namespace tests {
namespace {

class TollsumRun : public ::testing::Test {
 protected:
  ChildResult run() {
    return run_scripted(built_program("tollsum"), "", drives.environment(), drives.root('C'));
  }
  TempDrives drives;
};

// A work-file line as quilldock writes it: four items in 14-column zones.
std::string work_line(const std::string& name, const std::string& destination, const std::string& area,
                      const std::string& cost) {
  std::string line;
  auto zone = [&line] { line.append(14 - line.size() % 14, ' '); };
  auto number = [](const std::string& text) { return (text[0] == '-' ? text : " " + text) + " "; };
  line += name;
  zone();
  line += destination;
  zone();
  line += number(area);
  zone();
  line += number(cost);
  return line + "\r\n";
}

std::string cost_line(const std::string& name, const std::string& cost) {
  std::string line = name;
  line.append(14 - line.size() % 14, ' ');
  return line + (cost[0] == '-' ? cost : " " + cost) + " \r\n";
}

TEST_F(TollsumRun, WorkedExample) {
  drives.write(
      'C', "TEMP/WORKFILE.DAT",
      work_line("NEWGAME.ZIP", "D:\\GAMES", "12", "5") + work_line("TOOLS.ARJ", "D:\\UTILS", "7", "5"));
  drives.write('C', "TEMP/COSTFILE.DAT", "whatever quilldock appended\r\n");
  ChildResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEWGAME.ZIP    5 \r\nTOOLS.ARJ      5 \r\n");
  EXPECT_EQ(result.output, "TOLLSUM\r\n\r\n");
}

// Each cost's number text carries over whole; the short ones give the same bytes as ever.
TEST_F(TollsumRun, EveryCostCarriesOverWhole) {
  const char* costs[] = {"0",    "5",    "25",   "100",    "2.5",          ".5",       "-5",
                         "1000", "12.5", "-100", "123456", "1.234568E+07", "-1234.568"};
  std::string work, expected;
  for (const char* cost : costs) {
    work += work_line("FILE.ZIP", "D:\\FILES", "3", cost);
    expected += cost_line("FILE.ZIP", cost);
  }
  drives.write('C', "TEMP/WORKFILE.DAT", work);
  ChildResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), expected);
}

TEST_F(TollsumRun, ALineWithACommaGivesOneCostLine) {
  drives.write('C', "TEMP/WORKFILE.DAT",
               work_line("A.ZIP", "D:\\X,Y", "1", "5") + work_line("B.ZIP", "D:\\Z", "2", "7"));
  ChildResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), cost_line("A.ZIP", "5") + cost_line("B.ZIP", "7"));
}

TEST_F(TollsumRun, AnEmptyWorkFileGivesAnEmptyCostFileAndASecondRunTheSame) {
  drives.write('C', "TEMP/WORKFILE.DAT", "");
  drives.write('C', "TEMP/COSTFILE.DAT", "old\r\n");
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "");

  drives.write('C', "TEMP/WORKFILE.DAT", work_line("A.ZIP", "D:\\", "1", "5"));
  EXPECT_EQ(run().status, 0);
  std::string first = drives.read('C', "TEMP/COSTFILE.DAT");
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), first);
}

TEST_F(TollsumRun, MissingWorkFileReportsFileNotFoundAndLeavesTheCostFile) {
  drives.write('C', "TEMP/COSTFILE.DAT", "kept\r\n");
  ChildResult result = run();
  EXPECT_EQ(result.status, 53);
  EXPECT_TRUE(std::regex_match(
      result.output,
      std::regex(
          "TOLLSUM\r\n\r\n\r\nFile not found in module TOLLSUM  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << result.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "kept\r\n");
}

TEST_F(TollsumRun, MissingTempFolderIsPathNotFound) {
  std::filesystem::remove_all(drives.path('C', "TEMP"));
  ChildResult result = run();
  EXPECT_EQ(result.status, 76);
  EXPECT_NE(result.output.find("Path not found in module TOLLSUM  at address "), std::string::npos)
      << result.output;
}

// A work file edited on another system: a line ends at a carriage return and line feed, at a
// carriage return, or at a line feed alone, so no line feed ends up inside a name.
TEST_F(TollsumRun, EveryKindOfLineEndEndsAWorkLine) {
  auto without_line_end = [](const std::string& line) { return line.substr(0, line.size() - 2); };
  std::string a = without_line_end(work_line("A.ZIP", "D:\\GAMES", "1", "5"));
  std::string b = without_line_end(work_line("B.ZIP", "D:\\GAMES", "2", "2.5"));
  std::string c = without_line_end(work_line("C.ZIP", "D:\\GAMES", "3", "-7"));
  const std::string expected = cost_line("A.ZIP", "5") + cost_line("B.ZIP", "2.5") + cost_line("C.ZIP", "-7");
  for (const std::string& work : {a + "\n" + b + "\n" + c + "\n", a + "\r" + b + "\r" + c + "\r",
                                  a + "\r\n" + b + "\n" + c, a + "\n" + b + "\r\n" + c + "\r"}) {
    drives.write('C', "TEMP/WORKFILE.DAT", work);
    ChildResult result = run();
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), expected) << work;
  }
}

// A refused cost ends the run before anything of its line is written, and blanks after the last
// line end are read as a field would be: the end of the file. The cost file holds whole lines.
TEST_F(TollsumRun, AFaultyLastLineEndsTheRunWithWholeLinesOnly) {
  struct Case {
    std::string tail;
    int error;
    const char* message;
  };
  const std::string first = work_line("A.ZIP", "D:\\GAMES", "1", "5");
  for (const Case& c : {
           Case{work_line("B.ZIP", "D:\\GAMES", "2", "1.5%"), 13, "Type mismatch"},
           Case{work_line("B.ZIP", "D:\\GAMES", "2", "1E400"), 6, "Overflow"},
           Case{"   ", 62, "Input past end of file"},
           Case{" \t ", 62, "Input past end of file"},
       }) {
    drives.write('C', "TEMP/WORKFILE.DAT", first + c.tail);
    ChildResult result = run();
    EXPECT_EQ(result.status, c.error) << c.tail << result.output;
    EXPECT_NE(result.output.find(std::string(c.message) + " in module TOLLSUM  at address "),
              std::string::npos)
        << c.tail << result.output;
    EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), cost_line("A.ZIP", "5")) << c.tail;
  }
}

}  // namespace
}  // namespace tests
