#include "quilldock/archive_kinds.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/environment.h"
#include "platform/ascii.h"

namespace quilldock {

namespace {

constexpr std::string_view setting_name = "QUILLDOCK_ARCHIVES";

// Every kind that has a view. GZ is a gzip'd tar (x.tar.gz ends in .GZ).
constexpr std::string_view known_kinds[] = {"ZIP", "ARJ", "LZH", "LHA", "ARC", "PAK", "ZOO",
                                            "RAR", "7Z",  "CAB", "TAR", "TGZ", "GZ"};

bool is_known(std::string_view kind) {
  return std::find(std::begin(known_kinds), std::end(known_kinds), kind) != std::end(known_kinds);
}

std::optional<std::string> setting() {
  for (const std::string& entry : console::environment().variables())
    if (entry.size() > setting_name.size() && entry.starts_with(setting_name) &&
        entry[setting_name.size()] == '=')
      return entry.substr(setting_name.size() + 1);
  return std::nullopt;
}

// The kinds the setting names, in upper case, in its order.
std::vector<std::string> kinds_of(const std::string& text) {
  std::vector<std::string> kinds;
  std::string kind;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!kind.empty()) kinds.push_back(platform::upper_ascii(kind));
      kind.clear();
    } else {
      kind += c;
    }
  }
  return kinds;
}

std::vector<std::string> offered_kinds() {
  std::optional<std::string> given = setting();
  return given ? kinds_of(*given) : std::vector<std::string>{"ZIP", "ARJ"};
}

}  // namespace

std::optional<std::string> archive_setting_error() {
  std::optional<std::string> given = setting();
  if (!given) return std::nullopt;
  std::string known;
  for (std::string_view kind : known_kinds) known += (known.empty() ? "" : " ") + std::string(kind);
  std::vector<std::string> kinds = kinds_of(*given);
  if (kinds.empty()) return std::string(setting_name) + " names no archive kind (known: " + known + ")";
  for (const std::string& kind : kinds)
    if (!is_known(kind))
      return std::string(setting_name) + ": no description view for the kind " + kind + " (known: " + known +
             ")";
  return std::nullopt;
}

std::string offered_kind(const console::Text& name) {
  std::string_view text = name;
  std::string_view last = text.size() >= 3 ? text.substr(text.size() - 3) : text;
  for (const std::string& kind : offered_kinds()) {
    if (kind.size() == 3 ? last == kind : last.size() == 3 && last[0] == '.' && last.substr(1) == kind)
      return kind;
  }
  return "";
}

}  // namespace quilldock
