#include "shell/zip_members.h"

#include "dosfs/dos_pattern.h"

namespace shell {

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
    // "-x.diz" becomes "[-]x.diz", but the "-" of "a-b.diz" is past index 0 and stays.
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
