#include "console/number_syntax.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "console/failure.h"

namespace console {

namespace {

// Significant digits that take part in the value; later ones only move the point.
constexpr int significant_digits = 18;

// Far beyond any exponent a double can reach, so that clamping never changes a result.
constexpr std::int64_t exponent_limit = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters that a decimal number ignores wherever they stand.
bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int digit_value(char c, int radix) {
  int value;
  if (is_digit(c))
    value = c - '0';
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else
    return -1;
  return value < radix ? value : -1;
}

bool fits_suffix(char suffix, bool plain_integer, double value) {
  switch (suffix) {
    case '%': return plain_integer && value >= -32768 && value <= 32767;
    case '&': return plain_integer && value >= -2147483648.0 && value <= 2147483647.0;
    default: return true;  // '!' and '#'
  }
}

bool is_suffix(char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

void take_suffix(std::string_view text, std::size_t at, bool plain_integer, NumberRead& read) {
  if (at >= text.size() || !is_suffix(text[at])) return;
  read.end = at + 1;
  if (read.error == NumberError::none && !fits_suffix(text[at], plain_integer, read.value))
    read.error = NumberError::type_mismatch;
}

// &H, &O or & followed by digits; `i` is just after the "&".
NumberRead read_radix_integer(std::string_view text, std::size_t i) {
  int radix = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    radix = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t digits = 0;
  bool beyond_32_bits = false;
  for (int d; i < text.size() && (d = digit_value(text[i], radix)) >= 0; ++i) {
    digits = digits * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    if (digits > 0xFFFFFFFFu) {
      beyond_32_bits = true;
      digits = 0xFFFFFFFFu;  // keeps the product in range while the digits are consumed
    }
  }
  NumberRead read;
  read.end = i;
  if (beyond_32_bits) {
    // More digits than 32 bits hold are refused as too large rather than cut to their low bits.
    read.error = NumberError::overflow;
  } else {
    std::int64_t value = digits <= 0xFFFF ? static_cast<std::int16_t>(digits)
                                          : static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
    read.value = static_cast<double>(negative ? -value : value);
  }
  take_suffix(text, read.end, true, read);
  return read;
}

NumberRead read_decimal(std::string_view text, std::size_t i) {
  NumberRead read;
  read.end = i;
  auto next = [&](std::size_t j) {
    while (j < text.size() && is_ignored(text[j])) ++j;
    return j;
  };
  std::size_t j = next(i);
  bool negative = false;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
    negative = text[j] == '-';
    read.end = j + 1;
    j = next(read.end);
  }

  // The significant digits as an integer string, and the power of ten that scales them.
  char digits[significant_digits + 32];
  int count = 0;
  std::int64_t scale = 0;
  bool point = false;
  while (j < text.size()) {
    char c = text[j];
    if (is_digit(c)) {
      if (count == 0 && c == '0') {
        if (point) --scale;
      } else if (count < significant_digits) {
        digits[count++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    read.end = j + 1;
    j = next(read.end);
  }

  bool exponent_mark = false;
  if (j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd')) {
    exponent_mark = true;
    read.end = j + 1;
    j = next(read.end);
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      read.end = j + 1;
      j = next(read.end);
    }
    std::int64_t exponent = 0;
    while (j < text.size() && is_digit(text[j])) {
      if (exponent < exponent_limit) exponent = exponent * 10 + (text[j] - '0');
      read.end = j + 1;
      j = next(read.end);
    }
    scale += exponent_negative ? -exponent : exponent;
  }

  if (count > 0) {
    if (scale > exponent_limit) scale = exponent_limit;
    if (scale < -exponent_limit) scale = -exponent_limit;
    char* end = digits + count;
    *end++ = 'e';
    end = std::to_chars(end, digits + sizeof digits, scale).ptr;
    double value = 0;
    auto [ptr, status] = std::from_chars(digits, end, value);
    (void)ptr;
    if (status == std::errc::result_out_of_range) {
      // Out of range one way or the other: the magnitude tells which.
      if (count + scale > 0)
        read.error = NumberError::overflow;
      else
        value = 0;
    } else if (std::isinf(value)) {
      read.error = NumberError::overflow;
    }
    // A zero, also one that the value sank to, carries no minus sign.
    read.value = read.error == NumberError::none && negative && value != 0 ? -value : value;
    if (read.error != NumberError::none) read.value = 0;
  }
  take_suffix(text, next(read.end), !point && !exponent_mark, read);
  return read;
}

}  // namespace

NumberRead read_number(std::string_view text, std::size_t start) {
  std::size_t i = start < text.size() ? start : text.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (i < text.size() && text[i] == '&') return read_radix_integer(text, i + 1);
  return read_decimal(text, i);
}

SingleRead to_single(double value) {
  // Halfway between the largest float and the next power of two: from here on the nearest
  // rounding goes to infinity.
  constexpr double rounds_to_infinity = 0x1.ffffffp127;
  if (std::fabs(value) >= rounds_to_infinity) return {0, NumberError::overflow};
  return {static_cast<float>(value), NumberError::none};
}

int error_number(NumberError error) {
  switch (error) {
    case NumberError::none: break;
    case NumberError::overflow: return error::overflow;
    case NumberError::type_mismatch: return error::type_mismatch;
  }
  return 0;
}

void fail_on(NumberError error, CallSite where) {
  if (error != NumberError::none) fail(error_number(error), where);
}

double text_to_number(const Text& text) {
  NumberRead read = read_number(text);
  fail_on(read.error);
  return read.value;
}

}  // namespace console
