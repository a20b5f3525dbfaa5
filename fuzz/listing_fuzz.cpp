// The listing filter and listing_name over arbitrary lines: a line passes unless it begins with a
// blank or "."; its name is columns 1 to 8 and, when columns 10 to 12 hold more than blanks, a dot
// and those columns, each without its trailing blanks (column 9 never counts), so at most 12
// characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quilldock/directory_scan.h"

namespace {

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32767) return 0;
  std::string line(reinterpret_cast<const char*>(data), size);
  bool passes = quilldock::is_entry_line(line);
  if (passes != (line.empty() || (line[0] != ' ' && line[0] != '.'))) std::abort();
  std::string name = quilldock::listing_name(line);
  std::string base = without_trailing_blanks(line.substr(0, 8));
  std::string extension = line.size() > 9 ? without_trailing_blanks(line.substr(9, 3)) : "";
  if (name != (extension.empty() ? base : base + "." + extension)) std::abort();
  if (name.size() > 12) std::abort();
  return 0;
}
