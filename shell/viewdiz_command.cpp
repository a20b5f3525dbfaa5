#include "shell/viewdiz_command.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/ascii.h"
#include "platform/program_starter.h"
#include "platform/stop_signals.h"
#include "shell/archive_listing.h"
#include "shell/dos_location.h"
#include "shell/program_search.h"
#include "shell/zip_members.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// The reader of a kind. The Unarchiver's lsar and unar read every old board format and the newer
// ones (LHA, ARC and PAK's own methods, ZOO, RAR up to 5, 7-Zip, CAB) with one listing that tells
// size, encryption and kind of every member, and unar gives out a member by its index, so that
// how a name is spelt or converted never decides which bytes are shown. GNU tar reads tar and
// gzip'd tar (TGZ, and GZ for x.tar.gz), which unar gives out only whole.
enum class Reader { unar, tar };

struct Kind {
  const char* name;
  Reader reader;
};

constexpr Kind kinds[] = {
    {"LZH", Reader::unar}, {"LHA", Reader::unar}, {"ARC", Reader::unar}, {"PAK", Reader::unar},
    {"ZOO", Reader::unar}, {"RAR", Reader::unar}, {"7Z", Reader::unar},  {"CAB", Reader::unar},
    {"TAR", Reader::tar},  {"TGZ", Reader::tar},  {"GZ", Reader::tar},
};

const Kind* find_kind(std::string_view name) {
  std::string upper = platform::upper_ascii(name);
  for (const Kind& kind : kinds)
    if (upper == kind.name) return &kind;
  return nullptr;
}

// Members past this many that match are counted, not shown: each is a run of the reader.
constexpr std::size_t most_members_shown = 100;

struct Tools {
  fs::path lister;
  fs::path extractor;
};

std::optional<Tools> find_tools(Reader reader) {
  std::vector<fs::path> folders = search_folders({}, path_variable());
  if (reader == Reader::tar) {
    auto tar = find_program("tar", folders);
    if (!tar) return std::nullopt;
    return Tools{*tar, *tar};
  }
  auto lsar = find_program("lsar", folders);
  auto unar = find_program("unar", folders);
  if (!lsar || !unar) return std::nullopt;
  return Tools{*lsar, *unar};
}

const char* package_of(Reader reader) { return reader == Reader::tar ? "tar" : "unar"; }

// The archive as given, a DOS path through the drives: an ordinary file of its drive, never one
// that a link elsewhere on the host stands for.
std::optional<fs::path> find_archive(const platform::Drives& drives, const std::string& given) {
  Located located = locate(drives, given);
  if (located.where.status != platform::Resolve::found) return std::nullopt;
  fs::path real;
  if (drives.reaches_outside(located.where, &real)) return std::nullopt;
  std::error_code error;
  if (!fs::is_regular_file(real, error)) return std::nullopt;
  return real;
}

std::string shown_name(const std::string& given) {
  std::size_t cut = given.find_last_of("\\/:");
  return platform::upper_ascii(cut == std::string::npos ? given : given.substr(cut + 1));
}

// Everything a program writes on its standard output, and whether it ended well.
struct Captured {
  std::string output;
  bool ended_well = false;
};

Captured capture(const fs::path& program, std::vector<std::string> arguments) {
  Captured captured;
  platform::ProgramEnd end = platform::run_captured(
      {program, std::move(arguments), platform::own_environment()},
      [&](std::string_view chunk) { captured.output.append(chunk); }, false);
  captured.ended_well = end.failure == platform::StartFailure::none && end.status == 0;
  return captured;
}

std::optional<std::vector<ArchiveMember>> list_members(Reader reader, const Tools& tools,
                                                       const fs::path& archive) {
  if (reader == Reader::tar) {
    Captured listed = capture(tools.lister, {"-tv", "--quoting-style=c", "-f", archive.string()});
    if (!listed.ended_well) return std::nullopt;
    return parse_tar_listing(listed.output);
  }
  Captured listed = capture(tools.lister, {"-j", archive.string()});
  if (!listed.ended_well) return std::nullopt;
  return parse_lsar_listing(listed.output);
}

// The reader's arguments that give out this member alone on standard output. tar names it, with
// the occurrence of its name (the first of two members of one name is 1), and takes the name as
// it stands, "../" and all: the member goes to standard output only, never to a file.
std::vector<std::string> extract_arguments(Reader reader, const fs::path& archive,
                                           const ArchiveMember& member, int occurrence) {
  if (reader == Reader::tar)
    return {"-xO",
            "--absolute-names",
            "--occurrence=" + std::to_string(occurrence),
            "--no-wildcards",
            "-f",
            archive.string(),
            "--",
            member.name};
  return {"-q", "-o", "-", "-i", archive.string(), member.index};
}

// How a member's turn ended: shown whole, not shown (or cut), or stopped from outside.
struct Shown {
  bool whole = true;
  int stop_signal = 0;
};

// The member under its " Extracting:" line: its bytes as the reader gives them out, or why not.
Shown show_member(const Kind& kind, const Tools& tools, const fs::path& archive, const ArchiveMember& member,
                  int occurrence, Output& out) {
  out.line(" Extracting: " + member.name);
  auto not_shown = [&](const std::string& why) {
    out.line(std::string(kind.name) + ": " + why + " - " + member.name);
    return Shown{false, 0};
  };
  if (!member.is_file) return not_shown("not a file, not shown");
  if (member.encrypted) return not_shown("encrypted, not shown (it needs a password)");
  const std::string reader = tools.extractor.filename().string();
  if (kind.reader == Reader::unar && member.index.empty())
    return not_shown("not extracted by " + reader + ", not shown");
  std::uint64_t written = 0;
  char last = '\n';
  platform::ProgramEnd end = platform::run_captured(
      {tools.extractor, extract_arguments(kind.reader, archive, member, occurrence),
       platform::own_environment()},
      [&](std::string_view chunk) {
        out.write(chunk);
        written += chunk.size();
        last = chunk.back();
      },
      true);
  // Ctrl-C (on a bomb of a description, say) ended the reader, and ends the view with it.
  if (int stop = platform::stop_signal(); stop != 0) {
    out.line("");
    return Shown{false, stop};
  }
  if (written == 0 && member.size != 0) return not_shown("not extracted by " + reader + ", not shown");
  if (last != '\n') out.line("");
  return Shown{end.failure == platform::StartFailure::none && end.status == 0 && written == member.size, 0};
}

}  // namespace

int run_viewdiz(const platform::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  if (arguments.size() < 2) {
    out.line("VIEWDIZ: a kind and an archive are needed");
    return 2;
  }
  const Kind* kind = find_kind(arguments[0]);
  if (!kind) {
    out.line("VIEWDIZ: no reader for the kind " + arguments[0]);
    return 3;
  }
  const std::string tag = std::string(kind->name) + ": ";
  const std::string& given = arguments[1];
  std::vector<std::string> patterns(arguments.begin() + 2, arguments.end());
  if (patterns.empty()) patterns.push_back("FILE_ID.DIZ");

  auto archive = find_archive(drives, given);
  if (!archive) {
    out.line(tag + "archive not found - " + given);
    return 2;
  }
  auto tools = find_tools(kind->reader);
  if (!tools) {
    out.line(tag + "no reader installed (apt-get install " + package_of(kind->reader) + ")");
    return 4;
  }
  out.line("Searching " + std::string(kind->name) + ": " + shown_name(given));
  auto members = list_members(kind->reader, *tools, *archive);
  if (!members) {
    out.line(tag + "not an archive of that kind, or a damaged one - " + shown_name(given));
    return 2;
  }

  int status = 1;
  std::size_t shown = 0;
  std::size_t passed_over = 0;
  std::map<std::string, int> occurrences;  // of each name so far, for tar
  for (const ArchiveMember& member : *members) {
    int occurrence = ++occurrences[member.name];
    if (member.is_folder || !member_matches(patterns, member.name)) continue;
    if (status == 1) status = 0;
    if (shown == most_members_shown) {
      ++passed_over;
      continue;
    }
    ++shown;
    Shown turn = show_member(*kind, *tools, *archive, member, occurrence, out);
    if (turn.stop_signal != 0) return 128 + turn.stop_signal;
    if (!turn.whole) status = 2;
  }
  if (passed_over != 0) out.line(tag + std::to_string(passed_over) + " more members match, not shown");
  if (status == 1) {
    std::string wanted;
    for (const std::string& pattern : patterns) wanted += (wanted.empty() ? "" : " ") + pattern;
    out.line(tag + "no file matches " + wanted);
  }
  return status;
}

}  // namespace shell
