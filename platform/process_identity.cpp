#include "platform/process_identity.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string boot_id() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id;
}

}  // namespace

std::string process_identity(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return "";
  // The program's name, field 2, is in parentheses and may hold blanks: fields count after it.
  std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return "";
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  // Field 22, the start time, is the 20th after the name.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  if (!fields) return "";
  return boot_id() + ":" + field;
}

pid_t own_process_id() { return ::getpid(); }

bool process_still_there(pid_t pid, const std::string& identity) {
  return pid > 0 && !identity.empty() && process_identity(pid) == identity;
}

}  // namespace platform
