#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/channels.h"
#include "console/failure.h"
#include "console/field_reading.h"
#include "testing/console_files.h"

namespace console {
namespace {

class FieldReadingTest : public ::testing::Test {
 protected:
  // Opens a file of these bytes for input on channel 1.
  void open_with(const std::string& bytes) {
    memory.files.put("/c/IN.TXT", bytes);
    open_channel("C:\\IN.TXT", 1, Mode::input);
  }
  UsingMemoryFiles memory;
};

// Every field of a file, read into texts until the data end.
std::vector<std::string> text_fields() {
  std::vector<std::string> fields;
  // The end is asked for before each read, because read_field fails with 62 when no data are left
  // instead of giving an empty text.
  while (!at_end(1)) {
    Text field;
    read_field(1, field);
    fields.push_back(field);
  }
  return fields;
}

struct TextFieldCase {
  const char* what;
  // A std::string with an explicit length can hold a NUL inside the data; a plain C string would
  // be cut off there.
  std::string bytes;
  std::vector<std::string> fields;
};

class TextFieldTest : public FieldReadingTest, public ::testing::WithParamInterface<TextFieldCase> {};

TEST_P(TextFieldTest, CutsTheDataIntoTheseFields) {
  open_with(GetParam().bytes);
  EXPECT_EQ(text_fields(), GetParam().fields) << GetParam().what;
}

// In "AB\n\r\rCD" the line feed sets a flag, the first carriage return is dropped and clears it,
// and the second therefore ends the field, giving AB and CD. In "\"a\"b" the b after the closing
// quote is read to look for a comma, then put back, so it starts the next field.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFieldTest,
    ::testing::Values(
        TextFieldCase{"a line", "FILE.ZIP\r\nNEXT.ARJ\r\n", {"FILE.ZIP", "NEXT.ARJ"}},
        TextFieldCase{"trailing blanks go", "FILE.ZIP   \r\nX\r\n", {"FILE.ZIP", "X"}},
        TextFieldCase{"empty and blank lines give empty texts", "\r\n   \r\nA\r\n", {"", "", "A"}},
        TextFieldCase{"a comma ends a field", "A,B\r\n", {"A", "B"}},
        TextFieldCase{"leading blanks go, inner ones stay", "  a b ,c", {"a b", "c"}},
        TextFieldCase{"no line end at the end", "LAST", {"LAST"}},
        TextFieldCase{"a line feed is dropped", "AB\nCD\r\n", {"ABCD"}},
        TextFieldCase{"a carriage return after line feeds is dropped", "AB\n\n\rCD\r\nE", {"ABCD", "E"}},
        TextFieldCase{"only one carriage return after line feeds", "AB\n\r\rCD", {"AB", "CD"}},
        TextFieldCase{"a lone carriage return ends the field", "AB\rCD", {"AB", "CD"}},
        TextFieldCase{"only one line feed after it", "AB\r\n\nCD", {"AB", "CD"}},
        TextFieldCase{"NULs are dropped", std::string("A\0B\r\n", 5), {"AB"}},
        TextFieldCase{"quotes keep commas and line ends", "\"a, b\r\nc\"\r\nX", {"a, b\r\nc", "X"}},
        TextFieldCase{"after a quote: blanks, then a comma", "\"a\"  ,b", {"a", "b"}},
        TextFieldCase{"after a quote: anything else starts a field", "\"a\"b\r\n", {"a", "b"}},
        TextFieldCase{"an open quote runs to the end", "\"abc, d", {"abc, d"}},
        TextFieldCase{"a quote later in a field is ordinary", "a\"b\",c", {"a\"b\"", "c"}},
        TextFieldCase{"the mark ends the data",
                      "A\r\n\x1A"
                      "B\r\n",
                      {"A"}}));

TEST_F(FieldReadingTest, FailsWith62WhenOnlyBlanksOrTheMarkRemain) {
  for (const char* bytes : {"", "    ",
                            "\x1A"
                            "A",
                            "  \x1A"}) {
    open_with(bytes);
    Text target = "kept";
    // Values to recognise afterwards: read_field collects into a local and assigns its target only
    // once everything has succeeded, so a failed read must leave both as they are.
    float number = 7;
    try {
      read_field(1, target);
      FAIL() << "read " << target;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error, error::input_past_end);
    }
    EXPECT_EQ(target, "kept");
    // The text read has already consumed any leading blanks, so this one meets the end of the data
    // at once and must fail the same way again.
    try {
      read_field(1, number);
      FAIL();
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error, error::input_past_end);
    }
    EXPECT_EQ(number, 7);
    close_channel({1});
  }
}

struct NumberFieldCase {
  const char* what;
  std::string bytes;
  std::vector<float> numbers;
};

class NumberFieldTest : public FieldReadingTest, public ::testing::WithParamInterface<NumberFieldCase> {};

TEST_P(NumberFieldTest, ReadsTheseNumbers) {
  open_with(GetParam().bytes);
  std::vector<float> numbers;
  while (!at_end(1)) {
    // No case expects -99, so a field that should read as 0, such as the empty one in ",7", cannot
    // pass by leaving the variable untouched.
    float number = -99;
    read_field(1, number);
    numbers.push_back(number);
  }
  EXPECT_EQ(numbers, GetParam().numbers) << GetParam().what;
}

// In "1\n2\n\r3\r\n" the line feeds are collected with the digits, the carriage return after one
// is dropped, and the next carriage return ends the field; the number reader then skips the line
// feeds and gives 123. In "12  , 34" the first blank ends the number, and the second blank and the
// comma are consumed with it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberFieldTest,
    ::testing::Values(NumberFieldCase{"a blank ends a number", "12 34\r\n", {12, 34}},
                      NumberFieldCase{"blanks and a comma after it", "12  , 34", {12, 34}},
                      NumberFieldCase{"one line each", "1\r\n2\r\n", {1, 2}},
                      NumberFieldCase{"line feeds are ignored inside", "1\n2\n\r3\r\n", {123}},
                      NumberFieldCase{"a quote means nothing", "\"5\r\n", {0}},
                      NumberFieldCase{"what follows the number is ignored", "5X,6", {5, 6}},
                      NumberFieldCase{"an empty field is 0", ",7", {0, 7}},
                      NumberFieldCase{"rounded to single", "0.1\r\n", {0.1f}},
                      NumberFieldCase{"hexadecimal", "&H1F\r\n", {31}},
                      NumberFieldCase{"no line end at the end", "-2.5", {-2.5f}}));

TEST_F(FieldReadingTest, NumbersOutOfRangeOrOfTheWrongTypeFail) {
  struct Case {
    const char* bytes;
    int error;
  };
  // 1E39 fits a double but not a single, whose largest value is about 3.4E38, while 1D400 is too
  // large even for a double. Both must come out as overflow.
  for (const Case& c : {Case{"1E39\r\n", error::overflow}, Case{"1D400\r\n", error::overflow},
                        Case{"1.5%\r\n", error::type_mismatch}}) {
    open_with(c.bytes);
    float number = 0;
    try {
      read_field(1, number);
      ADD_FAILURE() << c.bytes << " read as " << number;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error, c.error) << c.bytes;
    }
    close_channel({1});
  }
}

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineTest : public FieldReadingTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, CutsTheDataIntoTheseLines) {
  open_with(GetParam().bytes);
  std::vector<std::string> lines;
  while (!at_end(1)) {
    Text line;
    // The result is not looked at here, since a last line without a line end is still a line; the
    // test with LineEnd::any checks it.
    read_line(1, line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, GetParam().lines) << GetParam().what;
}

// Unlike a text field, a line keeps its line feeds. In "a\n\rb\r\n" the line feed is data, the
// carriage return right after it does not end the line and is kept too, and only the one after b
// does. In "a\r\n\nb" the first line takes three bytes, so the second starts with the other line
// feed.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(LineCase{"blanks only", "   \r\nA", {"   ", "A"}},
                      LineCase{"an empty line", "\r\n\r\nB\r\n", {"", "", "B"}},
                      LineCase{"the last line without a line end", "A\r\nlast", {"A", "last"}},
                      LineCase{"nothing is special", "  a, \"b\"  \r\n", {"  a, \"b\"  "}},
                      LineCase{"a lone line feed stays", "a\nb\r\n", {"a\nb"}},
                      LineCase{"so does a carriage return after it", "a\n\rb\r\n", {"a\n\rb"}},
                      LineCase{"only one line feed is taken", "a\r\n\nb", {"a", "\nb"}},
                      LineCase{"a lone carriage return ends the line", "a\rb", {"a", "b"}},
                      LineCase{"NULs are dropped", std::string("a\0b\0\r\n", 6), {"ab"}},
                      LineCase{"the mark ends the data",
                               "a\r\nb\x1A"
                               "c\r\n",
                               {"a", "b"}}));

// With any line end, a line feed alone ends a line as well; the result says whether a line end
// or the end of the data ended it.
TEST_F(FieldReadingTest, AnyLineEndAlsoTakesALoneLineFeed) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool last_ended;
  };
  // In "a\n\rb\r\n" the line feed now ends the first line by itself, so the carriage return is met
  // at the start of the next one and ends an empty line. With the default line end the same bytes
  // give one line.
  for (const Case& c : {
           Case{"line feeds only", "a\nb\n", {"a", "b"}, true},
           Case{"every kind in a row", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, false},
           Case{"a line feed then a carriage return are two ends", "a\n\rb\r\n", {"a", "", "b"}, true},
           Case{"blanks after the last end", "a\n  ", {"a", "  "}, false},
           Case{"NULs are still dropped", std::string("a\0b\n", 4), {"ab"}, true},
       }) {
    open_with(c.bytes);
    std::vector<std::string> lines;
    bool ended = false;
    while (!at_end(1)) {
      Text line;
      // Overwritten by each read, so after the loop it tells how the last line ended: false for
      // "c\nd", where the data stop after d.
      ended = read_line(1, line, LineEnd::any);
      lines.push_back(line);
    }
    close_all();
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(ended, c.last_ended) << c.what;
  }
}

TEST_F(FieldReadingTest, ReadLineFailsWith62AtTheEnd) {
  open_with("only\r\n");
  Text line;
  read_line(1, line);
  // The only line is consumed by now, so the next read finds no byte and fails before it touches
  // its target.
  line = "kept";
  try {
    read_line(1, line);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error, error::input_past_end);
  }
  EXPECT_EQ(line, "kept");
}

TEST_F(FieldReadingTest, TheChannelMustBeOpenForInput) {
  memory.files.put("/c/OUT.TXT", "");
  open_channel("C:\\OUT.TXT", 2, Mode::output);
  open_channel("C:\\APP.TXT", 3, Mode::append);
  struct Case {
    int channel;
    int error;
  };
  for (const Case& c : {Case{2, 62}, Case{3, 62}, Case{4, 52}, Case{0, 52}, Case{256, 52}}) {
    Text text;
    float number;
    for (int op = 0; op < 3; ++op) {
      try {
        if (op == 0) read_field(c.channel, text);
        if (op == 1) read_field(c.channel, number);
        if (op == 2) read_line(c.channel, text);
        ADD_FAILURE() << c.channel;
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.error, c.error) << c.channel << " " << op;
      }
    }
  }
}

TEST_F(FieldReadingTest, FieldsAndLinesMayBeLongerThanABuffer) {
  std::string name(2000, 'n');
  // The three pieces end in three ways: at a carriage return and line feed, at a comma, and at the
  // end of the data. Each must come back whole although it is gathered from several fillings of
  // the buffer.
  open_with(name + "\r\n" + name + "," + name);
  Text got;
  read_line(1, got);
  EXPECT_EQ(got, name);
  read_field(1, got);
  EXPECT_EQ(got, name);
  read_field(1, got);
  EXPECT_EQ(got, name);
}

TEST_F(FieldReadingTest, ALineLongerThanATextFailsWith14) {
  // With no line end in the data, read_line goes on gathering runs until the next one would take
  // the text past max_text_length. The length is checked before the run is appended.
  open_with(std::string(40000, 'x'));
  Text got;
  try {
    read_line(1, got);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error, error::out_of_string_space);
  }
}

}  // namespace
}  // namespace console
