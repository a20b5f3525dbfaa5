// ASCII letters a to z in upper case; every other byte (code page 437's letters among them) as it is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

}  // namespace platform
