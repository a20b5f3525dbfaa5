#include "console/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace console {
namespace {

// An empty second field marks an option that takes no value, so usage shows a bare --force.
const std::vector<OptionRow> rows = {
    {"--record", "FILE", "write the run's journal into FILE"},
    {"--force", "", "go on even so"},
};
const ProgramUsage usage{"prog", "Does things.\n", rows, "Manual: man prog\n"};

TEST(CommandLineTable, OptionsTakeTheirValuesEitherWay) {
  CommandLine spaced = read_command_line(usage, {"--record", "run.log", "--force"});
  EXPECT_FALSE(spaced.exit_status);
  EXPECT_EQ(spaced.given.at("--record"), "run.log");
  EXPECT_TRUE(spaced.has("--force"));

  // The first = ends the name; the second belongs to the value.
  CommandLine joined = read_command_line(usage, {"--record=a=b"});
  EXPECT_FALSE(joined.exit_status);
  EXPECT_EQ(joined.given.at("--record"), "a=b");
  EXPECT_FALSE(joined.has("--force"));
}

TEST(CommandLineTable, AMissingValueIsRefused) {
  CommandLine line = read_command_line(usage, {"--force", "--record"});
  EXPECT_EQ(line.exit_status, 2);
  EXPECT_EQ(line.standard_error,
            "prog: option '--record' needs FILE\nTry 'prog --help' for more information.\n");
  EXPECT_EQ(line.standard_output, "");
}

TEST(CommandLineTable, UsageListsEveryRowAligned) {
  // usage_text adds --help and --version after the table's rows. "--record FILE" has 13
  // characters, so the 7 of --force are followed by 8 spaces.
  EXPECT_EQ(usage_text(usage),
            "Usage: prog [--record FILE] [--force] [--help] [--version]\n"
            "Does things.\n"
            "\n"
            "Options:\n"
            "  --record FILE  write the run's journal into FILE\n"
            "  --force        go on even so\n"
            "  --help         show this help and end\n"
            "  --version      show the version and end\n"
            "\n"
            "Manual: man prog\n");
}

TEST(CommandLineTable, AProgramsOwnRefusalPointsToTheHelp) {
  CommandLine line = refused_command_line(usage, "--force needs --record");
  EXPECT_EQ(line.exit_status, 2);
  EXPECT_EQ(line.standard_error, "prog: --force needs --record\nTry 'prog --help' for more information.\n");
}

// Option words that are no option, in the GNU form: an option, or an operand the program takes none of.
TEST(CommandLineTable, AnUnknownWordIsNamedInTheGnuForm) {
  EXPECT_EQ(read_command_line(usage, {"--bogus"}).standard_error,
            "prog: unrecognized option '--bogus'\nTry 'prog --help' for more information.\n");
  EXPECT_EQ(read_command_line(usage, {"C:\\UPLOADS"}).standard_error,
            "prog: extra operand 'C:\\UPLOADS'\nTry 'prog --help' for more information.\n");
}

// A long usage line and a long description wrap with their hanging indent, within 79 columns.
TEST(CommandLineTable, LongLinesWrapAt79Columns) {
  const std::vector<OptionRow> long_rows = {
      {"--one-long-option", "VALUE", "a description long enough that it cannot stay on one line of the help"},
      {"--two-long-option", "", "short"},
      {"--three-long-option", "", "short"},
  };
  const ProgramUsage long_usage{"prog", "", long_rows, ""};
  EXPECT_EQ(usage_text(long_usage),
            "Usage: prog [--one-long-option VALUE] [--two-long-option] [--three-long-option]\n"
            "            [--help] [--version]\n"
            "\n"
            "Options:\n"
            "  --one-long-option VALUE  a description long enough that it cannot stay on one\n"
            "                           line of the help\n"
            "  --two-long-option        short\n"
            "  --three-long-option      short\n"
            "  --help                   show this help and end\n"
            "  --version                show the version and end\n"
            "\n");
}

}  // namespace
}  // namespace console
