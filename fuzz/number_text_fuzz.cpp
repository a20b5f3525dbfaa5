// number_text over every float bit pattern: the text is short, and reading it back gives the
// float rounded to 7 significant digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/number_syntax.h"
#include "console/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, 4);
  if (!std::isfinite(value)) return 0;
  console::Text text = console::number_text(value);
  if (text.size() < 2 || text.size() > 13) std::abort();
  if (text[0] != ' ' && text[0] != '-') std::abort();
  console::NumberRead back = console::read_number(text);
  if (back.error != console::NumberError::none || back.end != text.size()) std::abort();
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude > 0 && std::fabs(back.value - value) > magnitude * 1e-6) std::abort();
  return 0;
}
