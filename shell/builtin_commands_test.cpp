/*
 * Checks the lookup against names in mixed case and against near misses: a longer word, a shorter
 * one, one with an extension and an empty one.
 */
#include "shell/builtin_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

TEST(FindBuiltin, MatchesEachNameInAnyCaseAndNothingElse) {
  struct Case {
    std::string word;
    const char* found;  // nullptr: an outside program
  };
  const Case cases[] = {
      {"DIR", "DIR"},  {"dir", "DIR"},        {"Copy", "COPY"}, {"tYPe", "TYPE"},     {"DIRX", nullptr},
      {"DI", nullptr}, {"COPY.EXE", nullptr}, {"", nullptr},    {"pkunzip", nullptr},
  };
  for (const Case& c : cases) {
    const BuiltinCommand* builtin = find_builtin(c.word);
    if (c.found == nullptr) {
      EXPECT_EQ(builtin, nullptr) << c.word;
    } else {
      // ASSERT rather than EXPECT: the next line reads through the pointer.
      ASSERT_NE(builtin, nullptr) << c.word;
      EXPECT_STREQ(builtin->name, c.found);
    }
  }
}

}  // namespace
}  // namespace shell
