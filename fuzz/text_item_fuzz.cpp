// The text-item rule over arbitrary text: the item lies inside the text and ends where it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/text_item.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  console::TextItemRead item = console::read_text_item(text);
  if (item.end > text.size() || item.value.size() > text.size()) std::abort();
  if (text.find(item.value) == std::string_view::npos) std::abort();  // never invents a byte
  bool after_quote = item.end > 0 && text[item.end - 1] == '"';
  if (item.end < text.size() && text[item.end] != ',' && !after_quote) {
    // An unquoted item stops only at a comma; a quoted one after its closing quote.
    std::abort();
  }
  return 0;
}
