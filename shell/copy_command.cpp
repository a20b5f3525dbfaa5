#include "shell/copy_command.h"

#include <filesystem>

#include "dosfs/area_kinds.h"
#include "dosfs/copy_destination.h"
#include "dosfs/dos_names.h"
#include "dosfs/dos_pattern.h"
#include "platform/command_report.h"
#include "platform/file_service.h"
#include "platform/host_copy.h"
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

// What COPY says of a copy that the host refused.
std::string refusal_message(const platform::Status& refused, const std::string& typed_source) {
  switch (refused.refusal()) {
    case platform::Refusal::file_not_found: return "File not found - " + typed_source;
    case platform::Refusal::disk_full: return "Insufficient disk space";
    case platform::Refusal::access_denied: return "Access denied";
    case platform::Refusal::path_not_found: return "Path not found";
    case platform::Refusal::stopped: return "Copy stopped";
    default: return "File creation error";
  }
}

}  // namespace

int run_copy(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    // /V, /A and /B changed how DOS read and checked; one file is copied the same way here.
    if (!argument.starts_with('/')) names.push_back(argument);
  }
  if (names.empty()) return refuse(out, "Required parameter missing");
  if (names.size() > 2) return refuse(out, "Too many parameters - " + names[2]);

  const std::string& typed_source = names[0];
  Located source = locate(drives, typed_source);
  if (source.where.status == dosfs::Resolve::no_drive) return refuse(out, std::string(invalid_drive));
  if (source.where.status != dosfs::Resolve::found ||
      platform::is_folder(platform::host_file_service(), source.where.host) ||
      dosfs::is_dos_pattern(typed_source))
    return refuse(out, "File not found - " + typed_source);
  // A link to a file elsewhere on the host is never copied out of its folder.
  fs::path source_real;
  if (drives.reaches_outside(source.where, &source_real)) return refuse(out, "Access denied");

  // Without a destination DOS copied into the current directory.
  Located destination = locate(drives, names.size() == 2 ? names[1] : std::string());
  if (destination.where.status == dosfs::Resolve::no_drive) return refuse(out, std::string(invalid_drive));
  dosfs::CopyDestination copy =
      dosfs::copy_destination(source.where.host, destination.where, names.size() == 2 ? names[1] : "");
  if (!copy.refusal.empty()) return refuse(out, copy.refusal);
  const fs::path& target = copy.target;

  platform::FileService& files = platform::host_file_service();
  // DOS compared the two names before it opened anything: one file under two names, or a link
  // to the source, is the source itself.
  if (platform::is_same_entry(files, source_real, target))
    return refuse(out, "File cannot be copied onto itself");
  const bool replaces = files.lstat(target).ok();
  platform::Status copied =
      platform::copy_file_into_place(source_real, target, [] { return platform::stop_signal() != 0; });
  dosfs::forget_dos_name_table(target.parent_path());
  if (!copied.ok()) return refuse(out, refusal_message(copied, typed_source));
  dosfs::copied_into_area(target.parent_path());
  out.line("        1 file(s) copied");
  platform::report_effect({"copy",
                           {"copied", copy.written.string(), replaces ? "replaced" : "new", copy.dos_name,
                            copy.renamed ? "renamed" : "as-named"}});
  return 0;
}

}  // namespace shell
