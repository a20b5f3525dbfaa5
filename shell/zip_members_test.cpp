#include "shell/zip_members.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(UnzipLiteral, QuotesWhatUnzipTakesForWildcards) {
  struct Case {
    const char* member;
    const char* expected;
  };
  // In "a[1].diz" only the "[" is quoted, since a "]" with no open bracket stands for itself.
  for (const Case& c :
       {Case{"FILE_ID.DIZ", "FILE_ID.DIZ"}, Case{"a*b.diz", "a[*]b.diz"}, Case{"a?.diz", "a[?].diz"},
        Case{"a[1].diz", "a[[]1].diz"}, Case{"back\\slash", "back\\\\slash"}, Case{"-x.diz", "[-]x.diz"},
        Case{"a-b.diz", "a-b.diz"}, Case{"../../x.DIZ", "../../x.DIZ"}}) {
    EXPECT_EQ(unzip_literal(c.member), c.expected) << c.member;
  }
}

TEST(MemberMatches, MatchesTheOwnNameCaseBlind) {
  std::vector<std::string> diz{"*.DIZ"};
  EXPECT_TRUE(member_matches(diz, "FILE_ID.DIZ"));
  EXPECT_TRUE(member_matches(diz, "file_id.diz"));
  EXPECT_TRUE(member_matches(diz, "../../x.DIZ"));
  EXPECT_TRUE(member_matches(diz, "docs/desc.diz"));
  EXPECT_FALSE(member_matches(diz, "FILE_ID.DIZ.EXE"));
  // The part after the last slash is README, so the folder's .diz ending does not count.
  EXPECT_FALSE(member_matches(diz, "desc.diz/README"));
  EXPECT_TRUE(member_matches({"*.TXT", "FILE_ID.*"}, "FILE_ID.DIZ"));
}

}  // namespace
}  // namespace shell
