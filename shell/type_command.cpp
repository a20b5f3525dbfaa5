#include "shell/type_command.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos_pattern.h"
#include "shell/dos_location.h"

namespace shell {

int run_type(const platform::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  if (arguments.empty()) {
    out.line("Required parameter missing");
    return 1;
  }
  const std::string& typed = arguments[0];
  Located located = locate(drives, typed);
  if (located.where.status == platform::Resolve::no_drive) {
    out.line(invalid_drive);
    return 1;
  }
  if (drives.reaches_outside(located.where)) {
    // A link to a file elsewhere on the host is never shown.
    out.line("Access denied - " + typed);
    return 1;
  }
  std::error_code error;
  std::ifstream file;
  if (located.where.status == platform::Resolve::found && !platform::is_dos_pattern(typed) &&
      std::filesystem::is_regular_file(located.where.host, error))
    file.open(located.where.host, std::ios::binary);
  if (!file.is_open()) {
    out.line("File not found - " + typed);
    return 1;
  }
  std::string buffer(1u << 16, '\0');
  while (file) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::string_view got(buffer.data(), static_cast<std::size_t>(file.gcount()));
    std::size_t mark = got.find('\x1a');
    out.write(got.substr(0, mark));
    if (mark != std::string_view::npos) break;
  }
  return 0;
}

}  // namespace shell
