// The number reader over arbitrary text: it never reads past the text, and a value it accepts
// survives the rounding to a number target.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/number_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  console::NumberRead read = console::read_number(text);
  if (read.end > text.size()) std::abort();
  if (read.error == console::NumberError::none) {
    if (std::isnan(read.value) || std::isinf(read.value)) std::abort();
    console::SingleRead single = console::to_single(read.value);
    if (single.error == console::NumberError::none && std::isinf(single.value)) std::abort();
  }
  return 0;
}
