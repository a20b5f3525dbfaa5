// A failure's line on standard error: when standard error is apart from standard output (neither
// the same file nor the terminal the screen is on), it names the program, the error and what it is
// about; the transcript on standard output is the same byte for byte as when both go together.
#include <gtest/gtest.h>

#include <string>

#include "tests/scripted_run.h"

namespace tests {
namespace {

struct FailureLineCase {
  std::string what;
  std::string program;
  std::string work_file;  // C:\TEMP\WORKFILE.DAT, or none when empty
  std::string input;
  int status;
  std::string line;     // standard error when apart
  std::string comspec;  // the interpreter, when not our own
};

class FailureLine : public ::testing::TestWithParam<FailureLineCase> {};

TEST_P(FailureLine, NamesWhatFailedApartFromTheTranscript) {
  const FailureLineCase& c = GetParam();
  TempDrives drives;
  drives.write('C', "UPLOADS/A.TXT", "a");
  if (!c.work_file.empty()) drives.write('C', "TEMP/WORKFILE.DAT", c.work_file);
  std::filesystem::path temp = drives.root('C') / "TEMP";
  std::filesystem::create_directories(temp);
  auto environment = drives.environment();
  if (!c.comspec.empty()) environment["COMSPEC"] = c.comspec;

  ChildResult together = run_scripted(built_program(c.program), c.input, environment, temp);
  ChildResult apart = run_with_arguments(built_program(c.program), {}, c.input, environment, temp);

  EXPECT_EQ(apart.status, c.status) << apart.output;
  EXPECT_EQ(together.status, c.status) << together.output;
  EXPECT_EQ(apart.errors, c.line);
  // 2>&1 keeps the transcript as it was: no line of standard error in it.
  EXPECT_EQ(together.output, apart.output);
  EXPECT_EQ(together.output.find(c.program + ": "), std::string::npos) << together.output;
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, FailureLine,
    ::testing::Values(
        FailureLineCase{"a mistyped upload folder", "quilldock", "", replies({"C:\\UPLAODS"}), 76,
                        "quilldock: Path not found: C:\\UPLAODS\n", ""},
        FailureLineCase{"an interpreter that cannot start", "quilldock", "", replies({"C:\\UPLOADS"}), 5,
                        "quilldock: Illegal function call: DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS\n",
                        "/nonexistent/command"},
        FailureLineCase{"no work file", "tollsum", "", "", 53,
                        "tollsum: File not found: C:\\TEMP\\WORKFILE.DAT\n", ""},
        FailureLineCase{
            "a cost too large", "tollsum", "BIG.ZIP       D:\\GAMES       1             1E99\r\n", "", 6,
            "tollsum: Overflow: work-file line BIG.ZIP       D:\\GAMES       1             1E99\n", ""}),
    [](const ::testing::TestParamInfo<FailureLineCase>& info) {
      std::string name;
      for (char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace tests
