#include "console/text_item.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using namespace std::literals;

struct Case {
  std::string_view text;
  std::string_view value;
  std::size_t end;
};

TEST(ReadTextItem, TakesQuotedAndUnquotedItems) {
  const Case cases[] = {
      {"", "", 0},
      {"FILE.ZIP", "FILE.ZIP", 8},
      {"  y  ", "y", 5},          // leading and trailing blanks go
      {"\"  y  \"", "  y  ", 7},  // inside quotes nothing changes
      {"a,b", "a", 1},            // ends at the comma, which is left
      {"\"a,b\"", "a,b", 5},
      {"\"a,b\" ,c", "a,b", 5},  // the closing quote is consumed, nothing after it
      {"\"open to the end", "open to the end", 16},
      {"\"\"", "", 2},
      {"\t\n x", "x", 4},           // tabs and line feeds lead like blanks
      {"x\t", "x\t", 2},            // a trailing tab stays
      {"ab\"cd\"", "ab\"cd\"", 6},  // a quote inside an unquoted item is ordinary
      {"  ,x", "", 2},
      {"\r x", "\r x", 3},  // a carriage return is no leading blank
      {"a\0b"sv, "a\0b"sv, 3},
      {"\xE9t\xE9  ,", "\xE9t\xE9", 5},
  };
  for (const Case& c : cases) {
    TextItemRead item = read_text_item(c.text);
    EXPECT_EQ(item.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(item.end, c.end) << '"' << c.text << '"';
  }
}

TEST(ReadTextItem, StartsAtTheGivenIndex) {
  std::string_view reply = "one, \"two, and\" ,three";
  TextItemRead first = read_text_item(reply);
  EXPECT_EQ(first.value, "one");
  ASSERT_EQ(reply[first.end], ',');
  TextItemRead second = read_text_item(reply, first.end + 1);
  EXPECT_EQ(second.value, "two, and");
  EXPECT_EQ(reply.substr(second.end), " ,three");
  TextItemRead third = read_text_item(reply, second.end + 2);
  EXPECT_EQ(third.value, "three");
  EXPECT_EQ(third.end, reply.size());
  EXPECT_EQ(read_text_item("abc", 9).end, 3u);
}

}  // namespace
}  // namespace console
