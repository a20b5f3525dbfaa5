#include "console/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace console {
namespace {

struct Row {
  float value;
  const char* text;
};

TEST(NumberText, PrintsTheTableOfExamples) {
  const Row rows[] = {
      {0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {2.5f, " 2.5"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {10.0f, " 10"},
      {100.0f, " 100"},
      {1234567.0f, " 1234567"},
      {1234567.5f, " 1234568"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {123.4567f, " 123.4567"},
      {-1234.5678f, "-1234.568"},
      {0.1f, " .1"},
      {0.0001f, " .0001"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.00012345f, " 1.2345E-04"},
      {0.01234567f, " 1.234567E-02"},
      {0.00000001f, " 1E-08"},
      {1E+20f, " 1E+20"},
      {3.4E+38f, " 3.4E+38"},
  };
  for (const Row& row : rows) EXPECT_EQ(number_text(row.value), row.text) << "value " << row.value;
}

TEST(NumberText, EdgesOfTheRangeAndTheForms) {
  const Row rows[] = {
      {-0.0f, " 0"},  // a zero with its sign bit set gets a blank
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {std::bit_cast<float>(1u), " 1.401298E-45"},  // the smallest subnormal
      {9999999.0f, " 9999999"},
      {16777215.0f, " 1.677722E+07"},
      {0.01f, " .01"},  // .009999999776: all seven nines carry into a new digit
      {0.99999994f, " .9999999"},
      {0.012345678f, " 1.234568E-02"},
      {1234.5f, " 1234.5"},
      {0.0000012f, " .0000012"},
      {0.00000012f, " 1.2E-07"},  // eight places after the point
      {0.0000005f, " .0000005"},
      {1E+7f + 1.0f, " 1E+07"},
      {65535.0f, " 65535"},
      {-32768.0f, "-32768"},
  };
  for (const Row& row : rows) EXPECT_EQ(number_text(row.value), row.text) << "value " << row.value;
}

// ---- An exact reference: the decimal digits of the widened value by big-integer arithmetic in
// base 10^9, then the roundings done on the digit string.

using Limbs = std::vector<std::uint64_t>;  // base 10^9, least significant first
constexpr std::uint64_t limb_base = 1000000000;

void multiply(Limbs& number, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint64_t& limb : number) {
    std::uint64_t product = limb * factor + carry;
    limb = product % limb_base;
    carry = product / limb_base;
  }
  while (carry != 0) {
    number.push_back(carry % limb_base);
    carry /= limb_base;
  }
}

std::string decimal_digits(const Limbs& number) {
  std::string text = std::to_string(number.back());
  for (auto limb = number.rbegin() + 1; limb != number.rend(); ++limb) {
    std::string part = std::to_string(*limb);
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

// Adds one to a string of decimal digits; true when it grew a digit (all nines).
bool increment(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return false;
    }
    *digit = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string reference_text(float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  if (biased == 0 && mantissa == 0) return " 0";
  std::string sign = (bits >> 31) ? "-" : " ";
  int q = biased == 0 ? -149 : biased - 150;
  if (biased != 0) mantissa |= 0x800000;

  // value = mantissa * 2^q = digits * 10^(exponent - digit count)
  Limbs number{mantissa % limb_base, mantissa / limb_base};
  if (number.back() == 0) number.pop_back();
  int exponent;
  std::string digits;
  if (q >= 0) {
    for (int left = q; left > 0; left -= 29) multiply(number, std::uint64_t{1} << std::min(left, 29));
    digits = decimal_digits(number);
    exponent = static_cast<int>(digits.size());
  } else {
    for (int left = -q; left > 0; left -= 13) {
      std::uint64_t power = 1;
      for (int i = 0; i < std::min(left, 13); ++i) power *= 5;
      multiply(number, power);
    }
    digits = decimal_digits(number);
    exponent = static_cast<int>(digits.size()) + q;
  }
  digits.resize(std::max<std::size_t>(digits.size(), 17), '0');

  std::string sixteen = digits.substr(0, 16);
  if (digits[16] >= '5' && increment(sixteen)) {
    sixteen.pop_back();
    ++exponent;
  }
  std::string seven = sixteen.substr(0, 7);
  if (sixteen[7] >= '5' && increment(seven)) {
    seven.pop_back();
    ++exponent;
  }
  while (seven.back() == '0') seven.pop_back();
  int n = static_cast<int>(seven.size());
  int e = exponent - n;

  if (std::abs(e) <= 7 && e + n <= 7) {
    if (e >= 0) return sign + seven + std::string(e, '0');
    if (e + n > 0) return sign + seven.substr(0, e + n) + "." + seven.substr(e + n);
    return sign + "." + std::string(-(e + n), '0') + seven;
  }
  int x = e + n - 1;
  std::string body = seven.substr(0, 1);
  if (n > 1) body += "." + seven.substr(1);
  std::string power = std::to_string(std::abs(x));
  if (power.size() < 2) power = "0" + power;
  return sign + body + "E" + (x < 0 ? "-" : "+") + power;
}

TEST(NumberText, ReferenceAgreesWithTheTable) {
  EXPECT_EQ(reference_text(1234567.5f), " 1234568");
  EXPECT_EQ(reference_text(0.00000015f), " 1.5E-07");
  EXPECT_EQ(reference_text(0.01f), " .01");
  EXPECT_EQ(reference_text(std::bit_cast<float>(1u)), " 1.401298E-45");
  EXPECT_EQ(reference_text(-1234.5678f), "-1234.568");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int sample_divisor = 20;  // the sanitizer build runs a sample of the same sets
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int sample_divisor = 20;
#else
constexpr int sample_divisor = 1;
#endif
#else
constexpr int sample_divisor = 1;
#endif

float next_up(float value, int steps) {
  auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(value));
  return std::bit_cast<float>(static_cast<std::uint32_t>(bits + steps));
}

// Positive floats of every kind the digits can go wrong on; the sign is tested on top of them.
std::vector<float> sample_floats() {
  std::vector<float> floats;
  std::mt19937_64 random(20240611);
  // Every exponent, subnormals included, with its smallest, largest and random mantissas.
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    for (std::uint32_t mantissa : {0u, 1u, 0x7FFFFFu, 0x400000u})
      floats.push_back(std::bit_cast<float>(biased << 23 | mantissa));
    for (int i = 0; i < 2000 / sample_divisor; ++i)
      floats.push_back(std::bit_cast<float>(biased << 23 | static_cast<std::uint32_t>(random() & 0x7FFFFF)));
  }
  // Uniform bit patterns.
  for (int i = 0; i < 400000 / sample_divisor; ++i) {
    auto bits = static_cast<std::uint32_t>(random() & 0x7FFFFFFF);
    if ((bits >> 23) != 0xFF) floats.push_back(std::bit_cast<float>(bits));
  }
  // The floats next to each power of ten, where the digit count changes and the carries of all
  // seven nines land.
  for (int k = -45; k <= 38; ++k) {
    float power = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    for (int step = -300; step <= 300; step += sample_divisor) {
      float value = next_up(power, step);
      if (value > 0 && std::isfinite(value)) floats.push_back(value);
    }
  }
  // The floats next to a half-way point of seven digits, where the eighth digit decides and the
  // 16-digit rounding before it must not move the decision.
  std::uniform_int_distribution<int> seven_digits(1000000, 9999999), decade(-52, 31);
  for (int i = 0; i < 40000 / sample_divisor; ++i) {
    std::string half = std::to_string(seven_digits(random)) + "5e" + std::to_string(decade(random));
    float nearest = std::strtof(half.c_str(), nullptr);
    for (int step = -2; step <= 2; ++step) {
      float value = next_up(nearest, step);
      if (value > 0 && std::isfinite(value)) floats.push_back(value);
    }
  }
  return floats;
}

TEST(NumberText, AgreesWithTheExactReferenceOverManyFloats) {
  int failures = 0;
  for (float value : sample_floats()) {
    for (float signed_value : {value, -value}) {
      std::string expected = reference_text(signed_value);
      std::string got = number_text(signed_value);
      if (got != expected) {
        ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint32_t>(signed_value) << ": got \""
                      << got << "\", exact \"" << expected << "\"";
        if (++failures == 10) return;
      }
    }
  }
}

}  // namespace
}  // namespace console
