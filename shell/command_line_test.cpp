/*
 * Runs split_command_line over a table of lines, each a test of its own, and compares the words
 * and the redirection it gives. The table covers blank lines, signs with and without blanks around
 * them, repeated signs, and characters that get no special treatment.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
  // No value means the line has no sign; an empty string means a sign with no name after it, as in
  // "DIR >".
  std::optional<std::string> target;
  bool append = false;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesWordsAndRedirection) {
  const SplitCase& c = GetParam();
  CommandLine got = split_command_line(c.line);
  EXPECT_EQ(got.words, c.words);
  // Stops the test on a mismatch, since the checks below read the redirection's value.
  ASSERT_EQ(got.output.has_value(), c.target.has_value());
  if (c.target) {
    EXPECT_EQ(got.output->target, *c.target);
    EXPECT_EQ(got.output->append, c.append);
  }
}

// "DIR > >> B" shows the last sign winning: the first leaves an empty target, then ">>" sets B and
// append.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLine,
    ::testing::Values(SplitCase{"", {}, {}}, SplitCase{"   \t ", {}, {}}, SplitCase{"DIR", {"DIR"}, {}},
                      SplitCase{"DIR C:\\UPLOADS > C:\\TEMP\\FILELIST.BBS",
                                {"DIR", "C:\\UPLOADS"},
                                "C:\\TEMP\\FILELIST.BBS"},
                      SplitCase{"DIR C:\\UPLOADS >C:\\TEMP\\F", {"DIR", "C:\\UPLOADS"}, "C:\\TEMP\\F"},
                      SplitCase{"DIR>F", {"DIR"}, "F"},
                      SplitCase{"TYPE X >> LOG", {"TYPE", "X"}, "LOG", true},
                      SplitCase{"TYPE X>>LOG", {"TYPE", "X"}, "LOG", true},
                      SplitCase{"> F DIR", {"DIR"}, "F"}, SplitCase{"DIR > A > B", {"DIR"}, "B"},
                      SplitCase{"DIR >", {"DIR"}, ""}, SplitCase{"DIR > >> B", {"DIR"}, "B", true},
                      // Every DOS delimiter separates words; nothing is quoting.
                      SplitCase{"COPY A,B;C=D\tE", {"COPY", "A", "B", "C", "D", "E"}, {}},
                      SplitCase{"COPY \"A B\"", {"COPY", "\"A", "B\""}, {}},
                      // Bytes a host shell would act on are plain characters of a word.
                      SplitCase{"DIR $(touch`x`)|&", {"DIR", "$(touch`x`)|&"}, {}},
                      SplitCase{"DIR a<b", {"DIR", "a<b"}, {}},
                      SplitCase{"DIR \xff\xfe", {"DIR", "\xff\xfe"}, {}}, SplitCase{"DIR\r\n", {"DIR"}, {}}));

}  // namespace
}  // namespace shell
