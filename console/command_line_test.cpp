/*
 * Checks how arguments are parsed against a small option table and how the usage text is laid out
 * from it. The tests share only constant data, so their order does not matter. An accepted line
 * leaves exit_status unset; a refusal sets it to 2 and puts its message in standard_error.
 */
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
  EXPECT_TRUE(line.standard_error.starts_with("prog: option '--record' needs FILE\nUsage: prog "))
      << line.standard_error;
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

TEST(CommandLineTable, AProgramsOwnRefusalCarriesTheUsage) {
  CommandLine line = refused_command_line(usage, "--force needs --record");
  EXPECT_EQ(line.exit_status, 2);
  EXPECT_EQ(line.standard_error, "prog: --force needs --record\n" + usage_text(usage));
}

}  // namespace
}  // namespace console
