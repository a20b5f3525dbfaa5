#include "platform/copy_destination.h"

#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/host_io.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The source entry's DOS name, which a copy into a directory is given.
std::string dos_name_of(const fs::path& host) {
  std::string dos_name = dos_name_of_entry(host.parent_path(), host.filename().string());
  return dos_name.empty() ? upper_ascii(host.filename().string()) : dos_name;
}

// True when the file a DOS name reached holds that name only as an alias (newgame-a0.zip as
// NEWGAM~1.ZIP). A file whose host name is the DOS name in any case holds it as its own.
bool reached_by_alias(const fs::path& target, std::string_view dos_name) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(target, error))) return false;
  std::string host_name = target.filename().string();
  return !(is_short_name(host_name) && upper_ascii(host_name) == upper_ascii(dos_name));
}

// The last name of a typed path.
std::string_view last_name(std::string_view typed) {
  std::size_t split = typed.find_last_of("\\/:");
  return split == std::string_view::npos ? typed : typed.substr(split + 1);
}

}  // namespace

CopyDestination copy_destination(const fs::path& source, const Resolution& destination,
                                 std::string_view typed) {
  CopyDestination copy;
  const bool names_folder = typed.ends_with('\\') || typed.ends_with('/');
  if (destination.status == Resolve::found && is_host_directory(destination.host)) {
    copy.dos_name = dos_name_of(source);
    copy.target = destination.host / copy_host_name(destination.host, copy.dos_name);
  } else if (destination.status == Resolve::found && !names_folder) {
    copy.target = destination.host;
    copy.dos_name = last_name(typed);
  } else if (destination.status == Resolve::missing_leaf && !names_folder) {
    copy.target = destination.host;
  } else {
    copy.refusal = "Path not found";
    return copy;
  }
  if (!copy.dos_name.empty() && reached_by_alias(copy.target, copy.dos_name)) copy.refusal = "Access denied";
  return copy;
}

}  // namespace platform
