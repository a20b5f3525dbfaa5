#include "dosfs/dos_pattern.h"

#include <gtest/gtest.h>

namespace dosfs {
namespace {

TEST(DosPattern, MatchesAsFindFirstDid) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.DIZ", "FILE_ID.DIZ", true},
      {"*.DIZ", "FILE_ID.DI", false},
      {"*.diz", "file_id.DIZ", true},
      {"FILE_ID.DIZ", "file_id.diz", true},
      {"FILE_ID.DIZ", "FILE_ID.DIZZ", false},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"?", "A", true},
      {"?", "AB", false},
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"A??.ZIP", "AB.ZIP", true},
      {"A?C.ZIP", "AB.ZIP", false},
      {"A*B.TXT", "AXXX.TXT", true},  // what follows "*" in its part is ignored
      {"NEW*.ZIP", "NEWGAM~1.ZIP", true},
      {"NEW*.ZIP", "OLDGAME.ZIP", false},
      {"*.Z?P", "GAME.ZIP", true},
      {"*.Z?P", "GAME.ZP", false},
      {"*.??", "GAME.Z", true},
      {"", "", true},
      {"", "A", false},
      {"*.ZIP", "game-deluxe.tar.zip", true},  // long member names split at their last dot
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos_pattern_matches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(DosPattern, TellsPatterns) {
  EXPECT_TRUE(is_dos_pattern("*.ZIP"));
  EXPECT_TRUE(is_dos_pattern("A?"));
  EXPECT_FALSE(is_dos_pattern("C:\\TEMP\\FILES.BBS"));
}

}  // namespace
}  // namespace dosfs
