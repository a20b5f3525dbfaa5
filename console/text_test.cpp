/*
 * Checks the text helpers mostly through tables of inputs and expected results, grouped by helper.
 * The cases sit at the edges: empty texts, counts of zero or beyond the size, NUL bytes and bytes
 * above 0x7F, and lengths around the allowed maximum. Calls that must fail run through failure_of,
 * which turns the thrown Failure into a number that can be compared.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include "console/failure.h"

namespace console {
namespace {

using namespace std::literals;

// Returns the error number of the Failure that call throws, or 0 if it returns normally; an
// exception of another type passes through. The parameter is a plain function pointer, so only
// lambdas without captures fit, and each one builds its own texts.
int failure_of(void (*call)()) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.error;
  }
  return 0;
}

TEST(TextHelpers, CutTexts) {
  struct Case {
    Text got;
    Text expected;
  };
  const Text alphabet = "ABCDEFGHIJKL";
  // The helpers run while this table is built, so a Failure here would end the test before the
  // first comparison. In mid(alphabet, 10, 3) the start 10 is index 9, the letter 'J', and three
  // bytes reach exactly to the end of the 12 letters.
  const Case cases[] = {
      {left("ABC", 5), "ABC"},
      {right("ABC", 5), "ABC"},
      {left("ABC", 0), ""},
      {right("ABC", 0), ""},
      {left("ABC", 2), "AB"},
      {right("ABC", 2), "BC"},
      {left("", 3), ""},
      {right("", 3), ""},
      {mid("ABC", 4, 1), ""},  // a start past the end
      {mid("", 1, 3), ""},
      {mid(alphabet, 10, 3), "JKL"},
      {mid("ABCDEFGHIJ", 10, 3), "J"},  // cut at the end
      {mid("ABC", 1, 0), ""},
      {mid("ABC", 2, 1), "B"},
      {mid("ABC", 1, 32767), "ABC"},
      {mid("ABC", 32767, 1), ""},
      {left("ABC", 32767), "ABC"},
      {left("A\0B"s, 3), "A\0B"s},  // any byte value, NUL included
      {right("\xFF\x80\x01"s, 2), "\x80\x01"s},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(TextHelpers, NegativeCountsAndStartsBelowOneFail) {
  void (*const calls[])() = {
      [] { left("ABC", -1); },
      [] { right("ABC", -1); },
      [] { mid("ABC", 0, 1); },
      [] { mid("ABC", -5, 1); },
      [] { mid("ABC", 1, -1); },
      [] { mid("", 0, 0); },  // the start is checked even when nothing would be taken
      [] { left("", -32768); },
  };
  // A call that wrongly succeeds yields 0 from failure_of and so does not match.
  for (auto call : calls) EXPECT_EQ(failure_of(call), error::illegal_function_call);
}

TEST(TextHelpers, TrimRightRemovesOnlyBlanks) {
  struct Case {
    Text text;
    Text expected;
  };
  // Trimming stops at the first byte from the right that is not a space: "AB\t " loses its space
  // but keeps the tab, and a final NUL stays too.
  const Case cases[] = {
      {"AB  ", "AB"},     {"  AB", "  AB"}, {"AB\t", "AB\t"}, {"AB\t ", "AB\t"},
      {"AB\0"s, "AB\0"s}, {"   ", ""},      {"", ""},         {"A B ", "A B"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_right(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextHelpers, UpperChangesOnlyAtoZ) {
  EXPECT_EQ(upper("y"), "Y");
  EXPECT_EQ(upper("newgame.zip"), "NEWGAME.ZIP");
  EXPECT_EQ(upper("az{`@[AZ09"), "AZ{`@[AZ09");  // the bytes around a..z are left
  // Bytes above 0x7F come back as they were; only ASCII letters have an upper case here.
  EXPECT_EQ(upper("\xE9\x82\xFF\xE0"s), "\xE9\x82\xFF\xE0"s);
  EXPECT_EQ(upper(""), "");
}

TEST(TextHelpers, ConcatUpToTheLongestText) {
  EXPECT_EQ(concat("AB", "CD"), "ABCD");
  EXPECT_EQ(concat("", ""), "");
  EXPECT_EQ(concat("A\0"s, "\0B"s), "A\0\0B"s);
  // 16383 + 16384 is 32767, exactly the longest text. With 16384 on both sides the sum is 32768,
  // one too many, and concat fails.
  Text half(16383, 'a');
  EXPECT_EQ(concat(half, Text(16384, 'b')).size(), max_text_length);
  EXPECT_EQ(concat(Text(max_text_length, 'x'), "").size(), max_text_length);
  EXPECT_EQ(failure_of([] { concat(Text(16384, 'a'), Text(16384, 'b')); }), error::illegal_function_call);
  EXPECT_EQ(failure_of([] { concat(Text(max_text_length, 'a'), "b"); }), error::illegal_function_call);
  EXPECT_EQ(failure_of([] { concat("b", Text(max_text_length, 'a')); }), error::illegal_function_call);
}

TEST(TextHelpers, CompareByUnsignedBytesThenLength) {
  struct Case {
    Text a;
    Text b;
    Order order;
  };
  // Several pairs appear in both orders, so a comparison that gave the same answer either way
  // round would be caught.
  const Case cases[] = {
      {"ZIP", "zip", Order::less},   {"zip", "ZIP", Order::greater},   {"AB", "ABC", Order::less},
      {"ABC", "AB", Order::greater}, {"ZIP ", "ZIP", Order::greater},  // no blanks are ignored
      {"y", "Y", Order::greater},    {"", "", Order::equal},           {"", "A", Order::less},
      {"ABC", "ABC", Order::equal},  {"\x80", "\x7F", Order::greater},  // bytes above 0x7F count as large
      {"\xFF", "A", Order::greater}, {"A\0"s, "A"s, Order::greater},   {"A\0B"s, "A\0C"s, Order::less},
      {"B", "AZZZ", Order::greater},  // the first differing byte decides before the length
  };
  for (const Case& c : cases)
    EXPECT_EQ(compare(c.a, c.b), c.order) << '"' << c.a << "\" against \"" << c.b << '"';
  EXPECT_TRUE(equals("Y", "Y"));
  EXPECT_FALSE(equals("y", "Y"));
}

TEST(TextHelpers, AssignCopiesAndLeavesTheSourceAlone) {
  Text target = "old";
  Text source = "new text";
  assign(target, source);
  EXPECT_EQ(target, "new text");
  // Changing the source afterwards shows that target holds its own bytes.
  source[0] = 'N';
  EXPECT_EQ(target, "new text");
  // Assigning a text to itself must keep its content.
  assign(target, target);
  EXPECT_EQ(target, "new text");
  assign(target, "");
  EXPECT_EQ(target, "");
}

TEST(TextHelpers, LeaveTheirArgumentsUnchanged) {
  const Text text = "  abc  ";
  // This copy is not const, so a helper changed to take and modify a non-const reference would
  // still compile, and the comparison at the end would show it.
  Text copy = text;
  (void)left(copy, 2);
  (void)right(copy, 2);
  (void)mid(copy, 2, 3);
  (void)trim_right(copy);
  (void)upper(copy);
  (void)concat(copy, copy);
  EXPECT_EQ(copy, text);
}

}  // namespace
}  // namespace console
