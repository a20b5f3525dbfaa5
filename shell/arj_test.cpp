/*
 * Checks the pattern and argument rewriting as plain string work, with no arj started and no
 * archive on the disk.
 */
#include "shell/arj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

TEST(ArjPatterns, LettersMatchEitherCase) {
  EXPECT_EQ(case_blind_pattern("*.DIZ"), "*.[dD][iI][zZ]");
  EXPECT_EQ(case_blind_pattern("file_id.diz"), "[fF][iI][lL][eE]_[iI][dD].[dD][iI][zZ]");
  // Without letters there is nothing to widen, and the wildcards must reach arj unbracketed to
  // keep their meaning.
  EXPECT_EQ(case_blind_pattern("?1-*.*"), "?1-*.*");
}

TEST(ArjPatterns, OnlyThePatternsOfACommandThatReadsMembersChange) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> passed;
  };
  for (const Case& c : {
           // The second case puts a switch before the archive: were it counted as a word, the
           // archive's own name would be made case-blind.
           Case{{"e", "/srv/TOOLS.ARJ", "*.DIZ"}, {"e", "/srv/TOOLS.ARJ", "*.[dD][iI][zZ]"}},
           Case{{"E", "-y", "/srv/TOOLS.ARJ", "A.TXT", "out/"},
                {"E", "-y", "/srv/TOOLS.ARJ", "[aA].[tT][xX][tT]", "out/"}},
           Case{{"l", "/srv/TOOLS.ARJ"}, {"l", "/srv/TOOLS.ARJ"}},
           Case{{"a", "/srv/NEW.ARJ", "README"}, {"a", "/srv/NEW.ARJ", "README"}},  // files on disk
       }) {
    EXPECT_EQ(arj_arguments(c.given), c.passed);
  }
}

}  // namespace
}  // namespace shell
