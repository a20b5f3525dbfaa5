// The DOS names of a folder given kept aliases from an earlier process, over arbitrary host names
// and arbitrary (even hostile or contradictory) kept aliases: every entry still gets one DOS name
// that no other entry has, each name finds its entry again, an entry keeps its kept alias unless
// an entry sorting before it kept the same one, a kept name without "~" is never used as an
// alias, and an entry spelt as its own DOS name always holds that name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/dos_names.h"
#include "platform/ascii.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  // Lines "host" or "host\tALIAS": the entries, and the aliases kept for some of them.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<dosfs::NamedEntry> entries;
  std::set<std::string> hosts;
  dosfs::KeptAliases kept;
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    std::size_t tab = line.find('\t');
    std::string host(line.substr(0, tab));
    if (host.empty() || host.find('/') != std::string::npos || !hosts.insert(host).second) continue;
    entries.push_back(dosfs::NamedEntry{host, "", false});
    if (tab != std::string_view::npos) {
      std::string alias(line.substr(tab + 1));
      if (dosfs::is_short_name(alias) && platform::upper_ascii(alias) == alias) kept.emplace(host, alias);
    }
  }
  dosfs::DosNameTable table(std::move(entries), kept);
  std::set<std::string> names;
  for (const dosfs::NamedEntry& entry : table.entries()) {
    if (entry.dos_name.empty()) continue;
    if (!names.insert(platform::upper_ascii(entry.dos_name)).second) std::abort();
    const dosfs::NamedEntry* back = table.find_dos(entry.dos_name);
    if (back == nullptr || back->host_name != entry.host_name) std::abort();
  }
  for (const dosfs::NamedEntry& entry : table.entries()) {
    if (dosfs::is_own_dos_name(entry.host_name) && entry.dos_name != entry.host_name) std::abort();
    auto own = kept.find(entry.host_name);
    // A kept plain name is no alias: the entry holds it only when it is the entry's own name.
    if (own != kept.end() && own->second.find('~') == std::string::npos && entry.dos_name == own->second &&
        platform::upper_ascii(entry.host_name) != own->second)
      std::abort();
  }
  for (const auto& [host, alias] : kept) {
    // Only aliases are kept, and never for an entry spelt as its own DOS name.
    if (alias.find('~') == std::string::npos || dosfs::is_own_dos_name(host)) continue;
    const dosfs::NamedEntry* holder = table.find_dos(alias);
    // The alias is held by its own entry, or by one that sorts first and kept the same one.
    if (holder == nullptr) std::abort();
    if (holder->host_name == host) continue;
    auto other = kept.find(holder->host_name);
    if (other == kept.end() || other->second != alias || !(holder->host_name < host)) std::abort();
  }
  return 0;
}
