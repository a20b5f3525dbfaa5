#include "dosfs/name_shape.h"

#include <algorithm>
#include <string>

#include "platform/ascii.h"

namespace dosfs {

using platform::is_ascii_letter_or_digit;
using platform::upper_ascii;

bool is_dos_character(unsigned char c) {
  if (is_ascii_letter_or_digit(static_cast<char>(c))) return true;
  static constexpr std::string_view punctuation = "!#$%&'()-@^_`{}~";
  return punctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

NameParts name_parts(std::string_view host_name) {
  std::size_t last_dot = host_name.rfind('.');
  if (last_dot == std::string_view::npos || last_dot == 0) return {host_name, {}};
  return {host_name.substr(0, last_dot), host_name.substr(last_dot + 1)};
}

bool is_own_dos_name(std::string_view host_name) {
  return is_short_name(host_name) && upper_ascii(host_name) == host_name &&
         host_name.find('~') == std::string_view::npos;
}

bool is_short_name(std::string_view host_name) {
  std::size_t dot = host_name.find('.');
  std::string_view stem = host_name.substr(0, dot);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view extension = host_name.substr(dot + 1);
    if (extension.empty() || extension.size() > 3) return false;
    if (!std::all_of(extension.begin(), extension.end(),
                     [](char c) { return is_dos_character(static_cast<unsigned char>(c)); }))
      return false;
  }
  return std::all_of(stem.begin(), stem.end(),
                     [](char c) { return is_dos_character(static_cast<unsigned char>(c)); });
}

bool is_upper_short_name(std::string_view name) { return is_short_name(name) && upper_ascii(name) == name; }

}  // namespace dosfs
