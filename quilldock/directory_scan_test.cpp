#include "quilldock/directory_scan.h"

#include <gtest/gtest.h>

namespace quilldock {
namespace {

struct ListingCase {
  const char* line;
  bool passes;
  const char* name;  // what the file list gets for a line that passes
};

TEST(ListingFilter, KeepsEntryLinesAndReducesThemToNames) {
  const ListingCase cases[] = {
      {"", true, ""},
      {" Volume in drive C has no label", false, ""},
      {" Directory of C:\\UPLOADS", false, ""},
      {".            <DIR>     12-22-26  10:47a", false, ""},
      {"..           <DIR>     12-22-26  10:47a", false, ""},
      {"NEWGAME  ZIP        12,345 12-22-26  10:47a", true, "NEWGAME.ZIP"},
      {"READ     ME              9 12-22-26  10:47a", true, "READ.ME"},
      {"README                   9 12-22-26  10:47a", true, "README"},
      {"OLD          <DIR>     12-22-26  10:47a", true, "OLD"},
      {"LONGNAME ZIP         1,024 12-22-26  10:47a", true, "LONGNAME.ZIP"},
      {"        5 file(s)         12,345 bytes", false, ""},
      {"ABCDEFGHIJKL", true, "ABCDEFGH.JKL"},  // column 9 is never looked at
      {"SHORT", true, "SHORT"},
      {"ABCDEFGH X", true, "ABCDEFGH.X"},  // 10 characters: a one-character extension
      {"ABCDEFGH XY", true, "ABCDEFGH.XY"},
      {"\tTAB", true, "\tTAB"},  // only a blank or a dot keeps a line out
      {"File not found", true, "File not.fou"},
      {"lower    zip", true, "lower.zip"},  // letters keep their case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_entry_line(c.line), c.passes) << c.line;
    if (c.passes) {
      EXPECT_EQ(listing_name(c.line), c.name) << c.line;
    }
  }
}

}  // namespace
}  // namespace quilldock
