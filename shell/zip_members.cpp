#include "shell/zip_members.h"

#include "dosfs/dos_pattern.h"

namespace shell {

std::vector<std::string> member_names(std::string_view listing) {
  std::vector<std::string> names;
  while (!listing.empty()) {
    std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.ends_with('/')) names.emplace_back(line);
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + 1);
  }
  return names;
}

std::string_view member_base_name(std::string_view member) {
  std::size_t slash = member.rfind('/');
  return slash == std::string_view::npos ? member : member.substr(slash + 1);
}

bool member_matches(const std::vector<std::string>& patterns, std::string_view member) {
  std::string_view name = member_base_name(member);
  for (const std::string& pattern : patterns)
    if (dosfs::dos_pattern_matches(pattern, name)) return true;
  return false;
}

std::string unzip_literal(std::string_view member) {
  std::string out;
  out.reserve(member.size() + 8);
  for (std::size_t i = 0; i < member.size(); ++i) {
    char c = member[i];
    if (c == '*' || c == '?' || c == '[' || (c == '-' && i == 0)) {
      out += '[';
      out += c;
      out += ']';
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace shell
