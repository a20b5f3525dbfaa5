#include "shell/type_command.h"

#include <filesystem>
#include <string_view>

#include "dosfs/dos_pattern.h"
#include "platform/file_service.h"
#include "shell/dos_location.h"

namespace shell {

int run_type(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  if (arguments.empty()) {
    out.line("Required parameter missing");
    return 1;
  }
  const std::string& typed = arguments[0];
  Located located = locate(drives, typed);
  if (located.where.status == dosfs::Resolve::no_drive) {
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
  platform::FileService& files = platform::host_file_service();
  bool shown = false;
  if (located.where.status == dosfs::Resolve::found && !dosfs::is_dos_pattern(typed) &&
      platform::is_file(files, real)) {
    auto read = files.read_chunks(
        real, UINT64_MAX,
        [&](std::string_view bytes) {
          std::size_t mark = bytes.find('\x1a');
          out.write(bytes.substr(0, mark));
          return mark == std::string_view::npos;
        },
        platform::FileService::Links::refuse);
    // A file that opened is shown as far as it can be read.
    shown = read.ok() || read.value > 0;
  }
  if (!shown) {
    out.line("File not found - " + typed);
    return 1;
  }
  return 0;
}

}  // namespace shell
