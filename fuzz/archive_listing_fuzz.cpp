// The readers' listings that VIEWDIZ reads (lsar -j's JSON, tar -tv's lines) over arbitrary bytes:
// neither crashes nor recurses without end, and every name they give is made of the bytes given
// (an escape is never longer than what it stands for), so the names together fit in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/archive_listing.h"

namespace {

void require_names_fit(const std::optional<std::vector<shell::ArchiveMember>>& members, std::size_t size) {
  if (!members) return;
  std::size_t name_bytes = 0;
  for (const shell::ArchiveMember& member : *members) name_bytes += member.name.size();
  if (name_bytes > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  require_names_fit(shell::parse_lsar_listing(text), size);
  require_names_fit(shell::parse_tar_listing(text), size);
  return 0;
}
