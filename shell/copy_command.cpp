#include "shell/copy_command.h"

#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/command_report.h"
#include "platform/dos_names.h"
#include "platform/dos_pattern.h"
#include "platform/host_copy.h"
#include "platform/host_io.h"
#include "platform/stop_signals.h"
#include "shell/dos_location.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view copied_none = "        0 file(s) copied";

int refuse(Output& out, const std::string& message) {
  out.line(message);
  out.line(copied_none);
  platform::report_effect({"copy", {"refused"}});
  return 1;
}

// The source entry's DOS name, which a copy into a directory is given.
std::string dos_name_of(const fs::path& host) {
  std::string dos_name = platform::dos_name_of_entry(host.parent_path(), host.filename().string());
  return dos_name.empty() ? platform::upper_ascii(host.filename().string()) : dos_name;
}

// Where a copy into this directory goes: the entry that already has the DOS name, else a new
// file spelled as DOS spells it.
fs::path place_in(const fs::path& directory, const std::string& dos_name) {
  return directory / platform::copy_host_name(directory, dos_name);
}

// True when the file a DOS name reached holds that name only as an alias (newgame-a0.zip as
// NEWGAM~1.ZIP): a copy never replaces such a file, since the name stands for whichever long name
// holds it. A file whose host name is the DOS name in any case holds it as its own.
bool reached_by_alias(const fs::path& target, std::string_view dos_name) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(target, error))) return false;
  std::string host_name = target.filename().string();
  return !(platform::is_short_name(host_name) &&
           platform::upper_ascii(host_name) == platform::upper_ascii(dos_name));
}

// The last name of a typed path.
std::string_view last_name(std::string_view typed) {
  std::size_t split = typed.find_last_of("\\/:");
  return split == std::string_view::npos ? typed : typed.substr(split + 1);
}

}  // namespace

int run_copy(const platform::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    // /V, /A and /B changed how DOS read and checked; one file is copied the same way here.
    if (!argument.starts_with('/')) names.push_back(argument);
  }
  if (names.empty()) return refuse(out, "Required parameter missing");
  if (names.size() > 2) return refuse(out, "Too many parameters - " + names[2]);

  const std::string& typed_source = names[0];
  Located source = locate(drives, typed_source);
  if (source.where.status == platform::Resolve::no_drive) return refuse(out, std::string(invalid_drive));
  if (source.where.status != platform::Resolve::found || platform::is_host_directory(source.where.host) ||
      platform::is_dos_pattern(typed_source))
    return refuse(out, "File not found - " + typed_source);
  // A link to a file elsewhere on the host is never copied out of its folder.
  fs::path source_real;
  if (drives.reaches_outside(source.where, &source_real)) return refuse(out, "Access denied");

  // Without a destination DOS copied into the current directory.
  Located destination = locate(drives, names.size() == 2 ? names[1] : std::string());
  if (destination.where.status == platform::Resolve::no_drive) return refuse(out, std::string(invalid_drive));
  fs::path target;
  std::string target_dos_name;
  bool names_folder = names.size() == 2 && (names[1].ends_with('\\') || names[1].ends_with('/'));
  if (destination.where.status == platform::Resolve::found &&
      platform::is_host_directory(destination.where.host)) {
    target_dos_name = dos_name_of(source.where.host);
    target = place_in(destination.where.host, target_dos_name);
  } else if (destination.where.status == platform::Resolve::found && !names_folder) {
    target = destination.where.host;
    target_dos_name = last_name(names[1]);
  } else if (destination.where.status == platform::Resolve::missing_leaf && !names_folder) {
    target = destination.where.host;
  } else {
    return refuse(out, "Path not found");
  }

  if (!target_dos_name.empty() && reached_by_alias(target, target_dos_name))
    return refuse(out, "Access denied");

  // A link is followed: the file written is its target.
  std::error_code error;
  fs::file_status entry = fs::symlink_status(target, error);
  const bool replaces = fs::exists(entry);
  const fs::path written = fs::is_symlink(entry) ? fs::canonical(target, error) : target;
  platform::CopyOutcome outcome =
      platform::copy_file_into_place(source_real, target, [] { return platform::stop_signal() != 0; });
  platform::forget_dos_name_table(target.parent_path());
  switch (outcome) {
    case platform::CopyOutcome::copied:
      out.line("        1 file(s) copied");
      platform::report_effect(
          {"copy",
           {"copied", written.string(), replaces ? "replaced" : "new",
            target_dos_name.empty() ? platform::upper_ascii(target.filename().string()) : target_dos_name}});
      return 0;
    case platform::CopyOutcome::source_unreadable: return refuse(out, "File not found - " + typed_source);
    case platform::CopyOutcome::same_file: return refuse(out, "File cannot be copied onto itself");
    case platform::CopyOutcome::no_room: return refuse(out, "Insufficient disk space");
    case platform::CopyOutcome::access_denied: return refuse(out, "Access denied");
    case platform::CopyOutcome::destination_missing: return refuse(out, "Path not found");
    case platform::CopyOutcome::failed: return refuse(out, "File creation error");
    case platform::CopyOutcome::stopped: return refuse(out, "Copy stopped");
  }
  return 1;
}

}  // namespace shell
