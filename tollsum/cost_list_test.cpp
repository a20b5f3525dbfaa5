#include "tollsum/cost_list.h"

#include <gtest/gtest.h>

namespace tollsum {
namespace {

struct CostCase {
  const char* item;  // a work-file line as read: leading and trailing blanks gone
  float cost;
};

// Every cost that quilldock can write carries over whole, also those longer than three characters.
TEST(CostOf, IsTheValueOfTheLastItem) {
  const CostCase cases[] = {
      {"NEWGAME.ZIP   D:\\GAMES       12            5", 5},
      {"A.ZIP         D:\\            1             0", 0},
      {"A.ZIP         D:\\            1             25", 25},
      {"A.ZIP         D:\\            1             100", 100},
      {"A.ZIP         D:\\            1             1000", 1000},
      {"A.ZIP         D:\\            1             2.5", 2.5f},
      {"A.ZIP         D:\\            1             12.5", 12.5f},
      {"A.ZIP         D:\\            1             .5", 0.5f},
      {"A.ZIP         D:\\            1            -5", -5},
      {"A.ZIP         D:\\            1            -100", -100},
      {"A.ZIP         D:\\            1             123456", 123456},
      {"A.ZIP         D:\\            1             1.234568E+07", 12345680},
      {"A.ZIP         D:\\            1             1E-08", 1e-8f},
      {"7", 7},    // a line without blanks is its own last item
      {"", 0},     // an empty line
      {"abc", 0},  // text that is no number gives 0, as a number reader does
  };
  for (const auto& c : cases) EXPECT_EQ(cost_of(c.item), c.cost) << c.item;
}

TEST(WorkLineItem, SkipsLeadingBlanksDropsTrailingOnesAndKeepsCommas) {
  EXPECT_EQ(work_line_item("NEWGAME.ZIP   D:\\GAMES       12            5 "),
            "NEWGAME.ZIP   D:\\GAMES       12            5");
  EXPECT_EQ(work_line_item("              D:\\X          1             5 "),
            "D:\\X          1             5");
  EXPECT_EQ(work_line_item("A.ZIP         D:\\X,Y        1             5 "),
            "A.ZIP         D:\\X,Y        1             5");
  EXPECT_EQ(work_line_item("\t A \t"), "A \t");
  EXPECT_EQ(work_line_item("   "), "");
}

}  // namespace
}  // namespace tollsum
