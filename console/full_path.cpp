// full_path: a file name made into its drive-rooted, upper-case 8.3 form, so that every spelling
// of one file gives the same text.
#include <string_view>

#include "console/channels.h"
#include "console/failure.h"
#include "platform/ascii.h"
#include "platform/file_system.h"

namespace console {

namespace {

using platform::upper_ascii;

constexpr std::size_t longest_path = 129;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_refused(unsigned char c) {
  if (c < 0x20) return true;
  return std::string_view("\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the component that starts at `from` (up to the next separator or the end).
std::size_t component_length(std::string_view rest, std::size_t from) {
  std::size_t end = from;
  while (end < rest.size() && !is_separator(rest[end])) ++end;
  return end - from;
}

// Takes the last component off a path that ends in a separator; the drive's root separator
// (just after "X:") has no component before it, so ".." there is refused.
void remove_last_component(Text& path) {
  std::size_t end = path.size() - 1;  // the separator after the component
  if (end <= 2) fail(error::bad_file_name);
  std::size_t start = end;
  while (start > 2 && !is_separator(path[start - 1])) --start;
  path.resize(start);
}

}  // namespace

FullPath full_path(const Text& name) {
  platform::FileSystem& files = file_system();
  std::string_view rest = name;

  char drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upper_ascii(rest[0]);
    rest.remove_prefix(2);
  } else {
    auto current = files.current_drive();
    if (!current.ok()) fail(error::device_unavailable);
    drive = upper_ascii(current.value);
  }

  FullPath result;
  Text& path = result.path;
  path += drive;
  path += ':';
  if (rest.empty() || !is_separator(rest[0])) {
    auto directory = files.current_directory(drive);
    if (!directory.ok()) fail(error::device_unavailable);
    path += '\\';
    path += directory.value;
    if (path.back() != '\\') path += '\\';
  }

  // The state of the component being built.
  int name_characters = 0;
  bool has_dot = false;
  int extension_characters = 0;
  bool wildcard = false;
  bool at_component_start = true;

  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (is_separator(c)) {
      path += c;
      name_characters = 0;
      has_dot = false;
      extension_characters = 0;
      wildcard = false;
      at_component_start = true;
      continue;
    }
    if (at_component_start && c == '.') {
      // "." is dropped and ".." drops the component before it, each with its separator; any
      // other component that begins with a dot is refused.
      std::size_t length = component_length(rest, i);
      if (length == 2 && rest[i + 1] == '.') {
        remove_last_component(path);
      } else if (length != 1) {
        fail(error::bad_file_name);
      }
      i += length;  // now at the separator after the component, or the end
      continue;
    }
    at_component_start = false;
    if (is_refused(static_cast<unsigned char>(c))) fail(error::bad_file_name);
    if (c == '*' || c == '?') wildcard = true;

    if (c == '.') {
      if (has_dot) fail(error::bad_file_name);
      has_dot = true;
      path += '.';
    } else if (!has_dot) {
      if (name_characters < 8) {
        ++name_characters;
      } else {
        // The 9th name character begins an extension behind a put-in dot.
        has_dot = true;
        path += '.';
        extension_characters = 1;
      }
      path += upper_ascii(c);
    } else if (extension_characters < 3) {
      ++extension_characters;
      path += upper_ascii(c);
    }
  }

  if (path.size() > longest_path) fail(error::bad_file_name);
  result.pattern = wildcard;
  return result;
}

bool is_device_name(const Text& name) {
  if (name.size() < 5 || name[4] != ':') return false;
  Text head;
  for (int i = 0; i < 4; ++i) head += upper_ascii(name[static_cast<std::size_t>(i)]);
  for (std::string_view device : {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (head == device) return true;
  }
  return false;
}

}  // namespace console
