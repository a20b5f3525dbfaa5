#include "shell/type_command.h"

#include <fcntl.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "dosfs/dos_pattern.h"
#include "platform/host_io.h"
#include "platform/unique_fd.h"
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
  std::filesystem::path real;
  if (drives.reaches_outside(located.where, &real)) {
    // A link to a file elsewhere on the host is never shown.
    out.line("Access denied - " + typed);
    return 1;
  }
  // The real path that was checked, never a link put there since; never a FIFO or a device.
  platform::UniqueFd file;
  std::error_code error;
  if (located.where.status == platform::Resolve::found && !dosfs::is_dos_pattern(typed) &&
      std::filesystem::is_regular_file(real, error))
    file.reset(platform::open_file_to_read(real, O_NOFOLLOW));
  if (!file) {
    out.line("File not found - " + typed);
    return 1;
  }
  platform::read_chunks(file.get(), [&](std::string_view bytes) {
    std::size_t mark = bytes.find('\x1a');
    out.write(bytes.substr(0, mark));
    return mark == std::string_view::npos;
  });
  return 0;
}

}  // namespace shell
