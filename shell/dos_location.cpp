#include "shell/dos_location.h"

#include "platform/ascii.h"

namespace shell {

namespace {

bool names_drive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && platform::is_ascii_letter(text[0]);
}

}  // namespace

bool is_dos_path(std::string_view text) {
  return names_drive(text) || text.find('\\') != std::string_view::npos;
}

std::optional<std::string> full_dos_path(std::string_view typed, std::optional<char> current_drive,
                                         const std::function<std::string(char)>& current_directory) {
  std::string rest(typed);
  for (char& c : rest)
    if (c == '/') c = '\\';
  char drive = 0;
  if (names_drive(rest)) {
    drive = platform::upper_ascii(rest[0]);
    // After this, "C:X" and "X" differ only in the drive chosen.
    rest.erase(0, 2);
  } else if (current_drive) {
    drive = platform::upper_ascii(*current_drive);
  } else {
    return std::nullopt;
  }
  std::string full = std::string(1, drive) + ":\\";
  if (rest.starts_with('\\')) return full + rest.substr(1);
  std::string directory = current_directory(drive);
  // An empty rest ("" or "D:") means the current directory itself, without a trailing backslash.
  if (rest.empty()) return full + directory;
  if (!directory.empty()) full += directory + "\\";
  return full + rest;
}

Located locate(const dosfs::Drives& drives, std::string_view typed) {
  Located located;
  auto full = full_dos_path(typed, drives.current_drive(), [&](char letter) {
    return drives.current_directory(letter).value_or(std::string());
  });
  if (!full) return located;  // status no_drive
  located.dos_path = *full;
  located.where = drives.resolve(*full);
  return located;
}

}  // namespace shell
