#include "console/number_syntax.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "console/failure.h"

namespace console {
namespace {

struct Case {
  const char* text;
  double value;
  std::size_t end;
  NumberError error = NumberError::none;
};

void expect_reads(const Case& c) {
  NumberRead read = read_number(c.text);
  EXPECT_EQ(read.error, c.error) << '"' << c.text << '"';
  EXPECT_EQ(read.end, c.end) << '"' << c.text << '"';
  if (c.error == NumberError::none) {
    EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
    EXPECT_FALSE(std::signbit(read.value) && read.value == 0) << '"' << c.text << "\" gave -0";
  }
}

TEST(ReadNumber, HexadecimalAndOctalIntegers) {
  const Case cases[] = {
      {"&H1F", 31, 4},
      {"&h1f", 31, 4},
      {"&17", 15, 3},  // a bare & starts octal digits at once
      {"&O17", 15, 4},
      {"&o17", 15, 4},
      {"  \t\n&H10", 16, 8},
      {"&H7FFF", 32767, 6},
      {"&HFFFF", -1, 6},  // up to FFFF: 16-bit two's complement
      {"&H8000", -32768, 6},
      {"&H0000FFFF", -1, 10},  // leading zeros do not widen it
      {"&H10000", 65536, 7},   // beyond FFFF: 32-bit two's complement
      {"&H7FFFFFFF", 2147483647, 10},
      {"&H80000000", -2147483648.0, 10},
      {"&HFFFFFFFF", -1, 10},
      {"&O177777", -1, 8},
      {"&37777777777", -1, 12},
      {"&H-1F", -31, 5},
      {"&H+1F", 31, 5},
      {"&H-FFFF", 1, 7},  // the sign negates the two's-complement value
      {"&-17", -15, 4},
      {"&H", 0, 2},
      {"&", 0, 1},
      {"&8", 0, 1},  // 8 is no octal digit
      {"&O19", 1, 3},
      {"&H1G", 1, 3},
      {"&H 1", 0, 2},                                 // no blanks inside
      {"&H100000000", 0, 11, NumberError::overflow},  // more than 32 bits of digits
      {"&O40000000000", 0, 13, NumberError::overflow},
      {"&H000000000001", 1, 14},
      {"&HFFFF%", -1, 7},
      {"&H8000%", -32768, 7},
      {"&H10000%", 0, 8, NumberError::type_mismatch},
      {"&H10000&", 65536, 8},
      {"&H1F!", 31, 5},
      {"&H1F#", 31, 5},
      {"&H1F %", 31, 4},  // the suffix must follow directly
  };
  for (const Case& c : cases) expect_reads(c);
}

TEST(ReadNumber, DecimalNumbers) {
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {" 10", 10, 3},
      {"100", 100, 3},
      {"2.5", 2.5, 3},
      {"  0", 0, 3},
      {"1E3", 1000, 3},
      {"-5", -5, 2},
      {"+5", 5, 2},
      {"1 000", 1000, 5},
      {"- 5", -5, 3},
      {"1\t2\n3\r4", 1234, 7},
      {" 1 2 . 5 e 1 ", 125, 12},
      {"1.2.3", 1.2, 3},  // a second point ends the number before it
      {".5", 0.5, 2},
      {"5.", 5, 2},
      {"1E", 1, 2},  // the mark without digits is exponent 0
      {"1e+", 1, 3},
      {"1D2", 100, 3},
      {"1d-2", 0.01, 4},
      {"2.5E-3", 0.0025, 6},
      {"E5", 0, 2},  // an exponent alone gives 0
      {"-", 0, 1},   // without a non-zero digit: 0 and no minus sign
      {"-0", 0, 2},
      {"-0.000E7", 0, 8},
      {".", 0, 1},
      {"12x", 12, 2},
      {"12  ", 12, 2},  // trailing blanks are left for the caller
      {"12,34", 12, 2},
      {"1-2", 1, 1},
      {"0000000000000000000001", 1, 22},  // leading zeros are no significant digits
      {"1E39", 1e39, 4},                  // fine in double precision
      {"1.7976931348623158E308", DBL_MAX, 22},
      {"-1.7976931348623158E308", -DBL_MAX, 23},
      {"1.797693134862316E308", 0, 21, NumberError::overflow},
      {"1E309", 0, 5, NumberError::overflow},
      {"-1E309", 0, 6, NumberError::overflow},
      {"1E99999999999999999999", 0, 22, NumberError::overflow},
      {"1E-400", 0, 6},  // too small: 0 without an error
      {"-1E-400", 0, 7},
      {"1E-99999999999999999999", 0, 23},
      {"0E99999", 0, 7},
      {"4.9406564584124654E-324", 4.9406564584124654E-324, 23},
      {"2E-324", 0, 6},
      {"3E-324", 4.9406564584124654E-324, 6},
  };
  for (const Case& c : cases) expect_reads(c);
}

TEST(ReadNumber, TypeSuffixes) {
  const Case cases[] = {
      {"5%", 5, 2},
      {"5 %", 5, 3},  // blanks before the suffix are ignored for a decimal number
      {"32767%", 32767, 6},
      {"-32768%", -32768, 7},
      {"32768%", 0, 6, NumberError::type_mismatch},
      {"-32769%", 0, 7, NumberError::type_mismatch},
      {"1.5%", 0, 4, NumberError::type_mismatch},
      {"1.%", 0, 3, NumberError::type_mismatch},  // a point makes it no plain integer
      {"1E2%", 0, 4, NumberError::type_mismatch},
      {"2147483647&", 2147483647, 11},
      {"-2147483648&", -2147483648.0, 12},
      {"2147483648&", 0, 11, NumberError::type_mismatch},
      {"1.5&", 0, 4, NumberError::type_mismatch},
      {"1.5!", 1.5, 4},
      {"1E300#", 1e300, 6},
      {"1E39!", 1e39, 5},  // the suffix does not narrow the double value
      {"5%%", 5, 2},
      {"1E309%", 0, 6, NumberError::overflow},  // the overflow is what counts
  };
  for (const Case& c : cases) expect_reads(c);
}

TEST(ReadNumber, StartsAtTheGivenIndex) {
  NumberRead read = read_number("ab 12 cd", 2);
  EXPECT_EQ(read.value, 12);
  EXPECT_EQ(read.end, 5u);
  EXPECT_EQ(read_number("12", 7).end, 2u);
}

// Only the first 18 significant digits count: here the 18 digits are exactly halfway between
// two doubles, so the ".1" that the full text has would have tipped the rounding upward.
TEST(ReadNumber, DigitsAfterTheEighteenthOnlySetTheMagnitude) {
  EXPECT_EQ(read_number("100000000000000008.1").value, 1e17);
  EXPECT_NE(std::strtod("100000000000000008.1", nullptr), 1e17);
  EXPECT_EQ(read_number("1000000000000000081").value, 1000000000000000080.0);
  EXPECT_EQ(read_number("1234567890123456789012345").value,
            std::strtod("1234567890123456780000000", nullptr));
  EXPECT_EQ(read_number(".000123456789012345678999").value, std::strtod(".000123456789012345678", nullptr));
  std::string long_one = "1" + std::string(400, '0');
  NumberRead huge = read_number(long_one);
  EXPECT_EQ(huge.error, NumberError::overflow);
  EXPECT_EQ(huge.end, long_one.size());
  EXPECT_EQ(read_number("1" + std::string(300, '0')).value, 1e300);
  EXPECT_EQ(read_number("." + std::string(400, '0') + "1").value, 0);
}

// Numbers of at most 18 significant digits are correctly rounded, as the C library's reader is.
TEST(ReadNumber, RoundsToTheNearestDouble) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> length(1, 18), digit(0, 9), exponent(-340, 320);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    int digits = length(random);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + digit(random));
    if (text[0] == '0') text[0] = '7';
    int point = static_cast<int>(random() % (digits + 1));
    text.insert(static_cast<std::size_t>(point), ".");
    text += "E" + std::to_string(exponent(random));
    double expected = std::strtod(text.c_str(), nullptr);
    NumberRead read = read_number(text);
    if (std::isinf(expected)) {
      EXPECT_EQ(read.error, NumberError::overflow) << text;
    } else {
      EXPECT_EQ(read.error, NumberError::none) << text;
      EXPECT_EQ(read.value, expected) << text;
    }
    EXPECT_EQ(read.end, text.size()) << text;
  }
}

TEST(ToSingle, RoundsToTheNearestFloat) {
  struct SingleCase {
    double value;
    float single;
    NumberError error;
  };
  const double halfway_to_infinity = 0x1.ffffffp127;  // FLT_MAX plus half its last place
  const SingleCase cases[] = {
      {1.0, 1.0f, NumberError::none},
      {0.1, 0.1f, NumberError::none},
      {-2.5, -2.5f, NumberError::none},
      {FLT_MAX, FLT_MAX, NumberError::none},
      {std::nextafter(halfway_to_infinity, 0.0), FLT_MAX, NumberError::none},
      {-std::nextafter(halfway_to_infinity, 0.0), -FLT_MAX, NumberError::none},
      {halfway_to_infinity, 0, NumberError::overflow},
      {-halfway_to_infinity, 0, NumberError::overflow},
      {1e39, 0, NumberError::overflow},
      {DBL_MAX, 0, NumberError::overflow},
      {1e-45, 1.40129846e-45f, NumberError::none},  // the smallest subnormal
      {1e-50, 0.0f, NumberError::none},             // too small: 0 without an error
      {-1e-50, 0.0f, NumberError::none},
  };
  for (const SingleCase& c : cases) {
    SingleRead read = to_single(c.value);
    EXPECT_EQ(read.error, c.error) << c.value;
    if (c.error == NumberError::none) {
      EXPECT_EQ(read.value, c.single) << c.value;
    }
  }
}

TEST(TextToNumber, GivesTheValueAtTheStartOfTheText) {
  struct ValueCase {
    const char* text;
    double value;
  };
  const ValueCase cases[] = {
      {" 10", 10},   {"100", 100}, {"2.5", 2.5},      {"  0", 0},     {"", 0},     {"abc", 0},
      {"1E3", 1000}, {"&H1F", 31}, {"12 apples", 12}, {"1E39", 1e39}, {"  5 ", 5}, {"-.5", -0.5},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToNumber, FailsWithOverflowAndTypeMismatch) {
  struct FailCase {
    const char* text;
    int error;
  };
  const FailCase cases[] = {
      {"1E309", error::overflow},       {"&H100000000", error::overflow}, {"1.5%", error::type_mismatch},
      {"40000%", error::type_mismatch}, {"1E10&", error::type_mismatch},
  };
  for (const FailCase& c : cases) {
    try {
      text_to_number(c.text);
      ADD_FAILURE() << '"' << c.text << "\" did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error, c.error) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace console
