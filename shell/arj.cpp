#include "shell/arj.h"

#include <filesystem>
#include <optional>

#include "platform/ascii.h"
#include "platform/file_service.h"
#include "platform/program_starter.h"
#include "platform/self_location.h"
#include "platform/std_streams.h"
#include "platform/stop_signals.h"
#include "shell/program_search.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

bool reads_members(const std::string& command) {
  std::string upper = platform::upper_ascii(command);
  return upper == "E" || upper == "X" || upper == "L" || upper == "V" || upper == "T" || upper == "P";
}

// Debian's arj on the search path; never ARJ itself, which sits in the interpreter's folder and
// may be on the path too.
std::optional<fs::path> real_arj() {
  std::vector<fs::path> folders = search_folders({}, path_variable());
  const fs::path own = platform::own_folder();
  std::erase_if(folders, [&](const fs::path& folder) {
    return platform::is_same_entry(platform::host_file_service(), folder, own);
  });
  return find_program("arj", folders);
}

}  // namespace

std::string case_blind_pattern(std::string_view pattern) {
  std::string blind;
  for (char c : pattern) {
    if (!platform::is_ascii_letter(c)) {
      blind += c;
      continue;
    }
    char upper = platform::upper_ascii(c);
    blind += '[';
    // For "D" the distance from "A" is 3, and 3 past "a" is "d".
    blind += static_cast<char>(upper - 'A' + 'a');
    blind += upper;
    blind += ']';
  }
  return blind;
}

std::vector<std::string> arj_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> given;
  bool blind = false;
  int words = 0;  // the command, then the archive, then the patterns
  for (const std::string& argument : arguments) {
    bool is_switch = argument.starts_with('-');
    if (is_switch || argument.empty()) {
      given.push_back(argument);
      continue;
    }
    ++words;
    if (words == 1) blind = reads_members(argument);
    // Words are counted without switches: in "E -y TOOLS.ARJ A.TXT out/" the archive is word 2 and
    // A.TXT word 3, the first that may change. "out/" names a folder on the host, where case
    // matters.
    bool base_folder = argument.ends_with('/') || argument.ends_with('\\');
    given.push_back(blind && words > 2 && !base_folder ? case_blind_pattern(argument) : argument);
  }
  return given;
}

int run_arj(const std::vector<std::string>& arguments) {
  auto arj = real_arj();
  if (!arj) {
    platform::write_stdout_bytes("ARJ: arj was not found on the search path\r\n");
    return 4;
  }
  platform::ProgramCall call;
  call.program = *arj;
  call.arguments = arj_arguments(arguments);
  call.environment = platform::own_environment();
  platform::ProgramEnd end =
      platform::run_with_inherited_output(call, [] { return platform::stop_signal(); });
  if (!end.started.ok()) {
    platform::write_stdout_bytes("ARJ: arj could not be started\r\n");
    return 4;
  }
  return end.status;
}

}  // namespace shell
