#include "shell/pkunzip.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/drives.h"
#include "platform/program_starter.h"
#include "platform/std_streams.h"
#include "shell/dos_location.h"
#include "shell/program_search.h"
#include "shell/zip_members.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

void say(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  platform::write_stdout_bytes(line);
}

bool is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The archive as given: a DOS path through the drives, else a host path; DOS's tool also found
// NEWGAME when asked for NEWGAME.ZIP's stem.
std::optional<fs::path> find_archive(const std::string& given) {
  fs::path host = given;
  if (is_dos_path(given)) {
    Located located = locate(platform::Drives::from_environment(), given);
    if (located.where.status != platform::Resolve::found) {
      if (located.where.status != platform::Resolve::missing_leaf) return std::nullopt;
      Located with_extension = locate(platform::Drives::from_environment(), given + ".ZIP");
      if (with_extension.where.status != platform::Resolve::found) return std::nullopt;
      located = with_extension;
    }
    host = located.where.host;
  } else if (!is_file(host) && !host.has_extension()) {
    for (const char* extension : {".ZIP", ".zip"}) {
      fs::path with_extension = given + extension;
      if (is_file(with_extension)) host = with_extension;
    }
  }
  if (!is_file(host)) return std::nullopt;
  return host;
}

// The archive's name as DOS shows it (an alias for a host name DOS cannot spell).
std::string shown_name(const fs::path& host, const std::string& given) {
  if (auto dos = platform::Drives::from_environment().dos_path_of(host)) {
    std::size_t slash = dos->rfind('\\');
    return dos->substr(slash + 1);
  }
  return platform::upper_ascii(fs::path(given).filename().string());
}

}  // namespace

int run_pkunzip(const std::vector<std::string>& arguments) {
  bool to_screen = false;
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    if (names.empty() && argument.starts_with('-')) {
      if (argument == "-c" || argument == "-C") {
        to_screen = true;
        continue;
      }
      say("PKUNZIP: option " + argument + " is not supported (only -c, extract to the screen)");
      return 3;
    }
    names.push_back(argument);
  }
  if (!to_screen) {
    say("PKUNZIP: only -c (extract to the screen) is supported");
    return 3;
  }
  if (names.empty()) {
    say("PKUNZIP: no archive named");
    return 2;
  }
  const std::string& given = names.front();
  std::vector<std::string> patterns(names.begin() + 1, names.end());
  if (patterns.empty()) patterns.push_back("*.*");

  auto archive = find_archive(given);
  if (!archive) {
    say("PKUNZIP: archive not found - " + given);
    return 2;
  }
  auto unzip = find_program("unzip", search_folders({}, path_variable()));
  if (!unzip) {
    say("PKUNZIP: unzip was not found on the search path");
    return 4;
  }

  std::string listing;
  const std::vector<std::string> environment = platform::own_environment();
  platform::ProgramEnd listed = platform::run_captured(
      {*unzip, {"-Z1", archive->string()}, environment}, [&](std::string_view chunk) { listing += chunk; },
      false);
  if (listed.failure != platform::StartFailure::none) {
    say("PKUNZIP: unzip could not be started");
    return 4;
  }
  say("Searching ZIP: " + shown_name(*archive, given));
  if (listed.status != 0) {
    say("PKUNZIP: not a ZIP archive, or a damaged one - " + shown_name(*archive, given));
    return 2;
  }

  int status = 1;
  for (const std::string& member : member_names(listing)) {
    if (!member_matches(patterns, member)) continue;
    if (status == 1) status = 0;
    say(" Extracting: " + member);
    char last = '\n';
    platform::ProgramEnd written = platform::run_captured(
        {*unzip, {"-p", archive->string(), unzip_literal(member)}, environment},
        [&](std::string_view chunk) {
          platform::write_stdout_bytes(chunk);
          last = chunk.back();
        },
        true);
    if (last != '\n') say("");
    if (written.failure != platform::StartFailure::none || written.status != 0) status = 2;
  }
  if (status == 1) {
    std::string wanted;
    for (const std::string& pattern : patterns) wanted += (wanted.empty() ? "" : " ") + pattern;
    say("PKUNZIP: no file matches " + wanted);
  }
  return status;
}

}  // namespace shell
