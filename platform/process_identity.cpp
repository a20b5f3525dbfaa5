#include "platform/process_identity.h"

#include <unistd.h>

#include <string_view>

#include "platform/file_service.h"

namespace platform {

namespace {

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// The /proc files are read through the file service, not the stream library, whose setup would
// cost every helper's start.
std::string process_identity(pid_t pid) {
  const std::string stat =
      first_line(host_file_service().read_file("/proc/" + std::to_string(pid) + "/stat").value);
  // The program's name, field 2, is in parentheses and may hold blanks: fields count after it.
  std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return "";
  std::string_view rest = std::string_view(stat).substr(name_end + 1);
  // Field 22, the start time, is the 20th after the name; fields are parted by blanks.
  std::string_view field;
  for (int i = 0; i < 20; ++i) {
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return "";
    rest.remove_prefix(start);
    std::size_t end = rest.find_first_of(" \t");
    field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  return first_line(host_file_service().read_file("/proc/sys/kernel/random/boot_id").value) + ":" +
         std::string(field);
}

pid_t own_process_id() { return ::getpid(); }

bool process_still_there(pid_t pid, const std::string& identity) {
  return pid > 0 && !identity.empty() && process_identity(pid) == identity;
}

}  // namespace platform
