// The listing filter and listing_name over arbitrary lines: names are at most 12 characters and
// made of the line's own columns 1 to 8 and 10 to 12.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quilldock/directory_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  bool passes = quilldock::is_entry_line(line);
  if (passes != (line.empty() || (line[0] != ' ' && line[0] != '.'))) std::abort();
  std::string name = quilldock::listing_name(line);
  if (name.size() > 12) std::abort();
  std::string base = name.substr(0, name.find('.'));
  if (line.compare(0, base.size(), base) != 0) std::abort();
  return 0;
}
