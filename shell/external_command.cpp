#include "shell/external_command.h"

#include <filesystem>

#include "platform/program_starter.h"
#include "platform/self_location.h"
#include "platform/stop_signals.h"
#include "shell/dos_location.h"
#include "shell/program_search.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// Keeps a DOS path that could not be placed, such as "-a\b", from being read as an option: it
// becomes "./-a\b".
std::string guarded(std::string word) { return word.starts_with('-') ? "./" + word : word; }

std::optional<fs::path> program_for(const dosfs::Drives& drives, const std::string& name) {
  if (is_dos_path(name)) {
    Located located = locate(drives, name);
    if (located.where.status != dosfs::Resolve::found) return std::nullopt;
    return find_program(located.where.host.filename().string(), {located.where.host.parent_path()});
  }
  return find_program(name, search_folders(platform::own_folder(), path_variable()));
}

}  // namespace

std::vector<std::string> host_arguments(const dosfs::Drives& drives, const std::vector<std::string>& words) {
  std::vector<std::string> arguments;
  arguments.reserve(words.size());
  for (const std::string& word : words) {
    if (is_dos_path(word)) {
      Located located = locate(drives, word);
      bool placed = located.where.status == dosfs::Resolve::found ||
                    located.where.status == dosfs::Resolve::missing_leaf;
      arguments.push_back(placed ? located.where.host.string() : guarded(word));
    } else {
      // A bare word is a switch or a name as typed: "-c" stays a switch even beside a file "-c".
      arguments.push_back(word);
    }
  }
  return arguments;
}

int run_external(const dosfs::Drives& drives, const std::vector<std::string>& words, Output& out) {
  auto program = program_for(drives, words[0]);
  if (!program) {
    out.line("Bad command or file name");
    return 1;
  }
  platform::ProgramCall call;
  call.program = *program;
  call.arguments = host_arguments(drives, std::vector<std::string>(words.begin() + 1, words.end()));
  call.environment = platform::own_environment();
  platform::ProgramEnd end =
      platform::run_with_inherited_output(call, [] { return platform::stop_signal(); });
  if (!end.started.ok()) {
    out.line(end.started.refusal() == platform::Refusal::no_memory ? "Insufficient memory"
                                                                   : "Bad command or file name");
    return 1;
  }
  return end.status;
}

}  // namespace shell
