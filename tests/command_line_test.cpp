// Both programs' command lines: --help and --version answer on standard output, anything else is
// refused on standard error in the GNU short form with exit status 2, and none of them touches a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/scripted_run.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// Every file below the drives, by path, with its bytes: a run that touches nothing leaves it equal.
std::map<std::string, std::string> everything_under(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    files[entry.path().string()] = entry.is_regular_file() ? read_file(entry.path()) : "(folder)";
  return files;
}

// Each program's usage line, which names its options.
std::string usage_line(const std::string& program) {
  return program == "quilldock"
             ? "Usage: quilldock [--record FILE] [--undo] [--force] [--dry-run] [--history]\n"
               "                 [--help] [--version]\n"
             : "Usage: " + program + " [--help] [--version]\n";
}

struct CommandLineCase {
  std::string program;
  std::vector<std::string> arguments;
  int exit_status;
  std::string output_begins;  // standard output starts with this ("" for none at all)
  std::string error_begins;   // standard error starts with this ("" for none at all)
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersOrRefusesWithoutTouchingAFile) {
  const CommandLineCase& c = GetParam();
  TempDrives drives;
  drives.write('C', "TEMP/WORKFILE.DAT", "NEWGAME.ZIP   D:\\GAMES       12            5 \r\n");
  drives.write('C', "TEMP/COSTFILE.DAT", "kept as it was\r\n");
  drives.write('C', "TEMP/FILELIST.BBS", "old listing\r\n");
  drives.write('C', "TEMP/FILES.BBS", "OLD.ZIP\r\n");
  drives.write('C', "UPLOADS/NEWGAME.ZIP", "PK");
  auto before = everything_under(drives.root('C').parent_path());

  ChildResult result =
      run_with_arguments(built_program(c.program), c.arguments, "C:\\UPLOADS\ry\ry\rD:\\\r1\rn\r",
                         drives.environment(), drives.root('C') / "TEMP");

  EXPECT_EQ(result.status, c.exit_status) << result.output << result.errors;
  EXPECT_TRUE(result.output.starts_with(c.output_begins)) << result.output;
  EXPECT_EQ(result.output.empty(), c.output_begins.empty()) << result.output;
  EXPECT_TRUE(result.errors.starts_with(c.error_begins)) << result.errors;
  EXPECT_EQ(result.errors.empty(), c.error_begins.empty()) << result.errors;
  if (c.exit_status == 2) {
    // The refusal is one line of complaint and one that points to the help, not the whole usage.
    std::string pointer = "Try '" + c.program + " --help' for more information.\n";
    EXPECT_TRUE(result.errors.ends_with("\n" + pointer)) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - pointer.size() - 1) << result.errors;
  }
  EXPECT_EQ(everything_under(drives.root('C').parent_path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, CommandLine,
    ::testing::Values(
        CommandLineCase{"quilldock", {"--help"}, 0, usage_line("quilldock"), ""},
        CommandLineCase{"tollsum", {"--help"}, 0, usage_line("tollsum"), ""},
        CommandLineCase{"quilldock", {"--version"}, 0, "quilldock 0.1.0\n", ""},
        CommandLineCase{"tollsum", {"--version"}, 0, "tollsum 0.1.0\n", ""},
        CommandLineCase{"quilldock", {"C:\\UPLOADS"}, 2, "", "quilldock: extra operand 'C:\\UPLOADS'\n"},
        CommandLineCase{"tollsum", {"-h"}, 2, "", "tollsum: unrecognized option '-h'\n"},
        CommandLineCase{"tollsum", {"--help", "extra"}, 2, "", "tollsum: extra operand 'extra'\n"},
        CommandLineCase{
            "quilldock", {"--version=2"}, 2, "", "quilldock: option '--version' takes no value\n"},
        CommandLineCase{"quilldock", {"--help", "--help"}, 2, "", "quilldock: option '--help' given twice\n"},
        CommandLineCase{"tollsum", {""}, 2, "", "tollsum: extra operand ''\n"},
        CommandLineCase{"quilldock", {"--record"}, 2, "", "quilldock: option '--record' needs FILE\n"},
        CommandLineCase{"tollsum", {"--record", "R.TXT"}, 2, "", "tollsum: unrecognized option '--record'\n"},
        CommandLineCase{"quilldock", {"--bogus"}, 2, "", "quilldock: unrecognized option '--bogus'\n"},
        CommandLineCase{
            "quilldock", {"--force"}, 2, "", "quilldock: --force and --dry-run go only with --undo"},
        CommandLineCase{
            "quilldock", {"--dry-run"}, 2, "", "quilldock: --force and --dry-run go only with --undo"},
        CommandLineCase{"quilldock",
                        {"--undo", "--history"},
                        2,
                        "",
                        "quilldock: --force and --dry-run go only with --undo"},
        CommandLineCase{
            "quilldock", {"--record", "R.TXT", "--undo"}, 2, "", "quilldock: --force and --dry-run go only"},
        // An empty journal: nothing to take back, nothing to list, and no journal folder made.
        CommandLineCase{"quilldock", {"--undo"}, 1, "No run in the journal is left to take back.\n", ""},
        CommandLineCase{"quilldock", {"--history"}, 0, "No run in the journal.\n", ""}));

// The help says how a reply file must end its replies, since a Linux editor's lines do not.
TEST(CommandLineHelp, QuilldocksHelpStatesTheReplyFileRule) {
  TempDrives drives;
  ChildResult result =
      run_with_arguments(built_program("quilldock"), {"--help"}, "", drives.environment(), drives.root('C'));
  EXPECT_NE(result.output.find("a carriage return ends a reply and a\nline feed is ignored"),
            std::string::npos)
      << result.output;
}

// Every line of both programs' help fits a terminal of 80 columns without wrapping.
TEST(CommandLineHelp, EveryHelpLineFitsIn79Columns) {
  TempDrives drives;
  for (const char* program : {"quilldock", "tollsum"}) {
    ChildResult result =
        run_with_arguments(built_program(program), {"--help"}, "", drives.environment(), drives.root('C'));
    ASSERT_EQ(result.status, 0) << program;
    std::size_t start = 0;
    while (start < result.output.size()) {
      std::size_t end = result.output.find('\n', start);
      ASSERT_NE(end, std::string::npos) << program << ": the help ends without a line feed";
      EXPECT_LE(end - start, 79u) << program << ": " << result.output.substr(start, end - start);
      start = end + 1;
    }
  }
}

// With no argument the programs run as ever.
TEST(CommandLineHelp, NoArgumentRunsTheProgram) {
  TempDrives drives;
  drives.write('C', "TEMP/WORKFILE.DAT", "");
  ChildResult result =
      run_with_arguments(built_program("tollsum"), {}, "", drives.environment(), drives.root('C'));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "TOLLSUM\r\n\r\n");
  EXPECT_EQ(result.errors, "");
}

}  // namespace
}  // namespace tests
