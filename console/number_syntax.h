// The one number reader shared by ask, read_field and text_to_number.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/failure.h"
#include "console/text.h"

namespace console {

enum class NumberError { none, overflow, type_mismatch };

struct NumberRead {
  double value = 0;  // double precision, before any rounding to single
  NumberError error = NumberError::none;
  std::size_t end = 0;  // index of the first character not consumed (suffix included)
};

// Reads one number from text[start...]: leading blanks, tabs and line feeds skipped, &H/&O/&
// integers, decimal numbers with blanks ignored inside, E or D exponents, type suffixes.
NumberRead read_number(std::string_view text, std::size_t start = 0);

struct SingleRead {
  float value = 0;
  NumberError error = NumberError::none;  // overflow beyond single precision
};

// The nearest single-precision value; overflow beyond its range, silent 0 below it.
SingleRead to_single(double value);

// The error number a read gives: overflow or type mismatch (0 for none).
int error_number(NumberError error);

// Fails with that error number, at the caller's place; returns when there is no error.
void fail_on(NumberError error, CallSite where = CallSite::current());

// The value of the number at the start of a text; fails with 6 or 13.
double text_to_number(const Text& text);

}  // namespace console
