#include "shell/pkunzip.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "dosfs/dos_names.h"
#include "dosfs/drives.h"
#include "platform/ascii.h"
#include "platform/file_service.h"
#include "platform/program_starter.h"
#include "platform/std_streams.h"
#include "shell/dos_location.h"
#include "shell/program_search.h"
#include "shell/zip_directory.h"
#include "shell/zip_members.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

void say(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  platform::write_stdout_bytes(line);
}

bool is_file(const fs::path& path) { return platform::is_file(platform::host_file_service(), path); }

// The archive as given: a DOS path through the drives, else a host path; DOS's tool also found
// NEWGAME when asked for NEWGAME.ZIP's stem.
std::optional<fs::path> find_archive(const std::string& given) {
  fs::path host = given;
  if (is_dos_path(given)) {
    Located located = locate(dosfs::Drives::from_environment(), given);
    if (located.where.status != dosfs::Resolve::found) {
      if (located.where.status != dosfs::Resolve::missing_leaf) return std::nullopt;
      Located with_extension = locate(dosfs::Drives::from_environment(), given + ".ZIP");
      if (with_extension.where.status != dosfs::Resolve::found) return std::nullopt;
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
  // A link to a file elsewhere on the host is no archive of the upload folder.
  dosfs::Resolution where{dosfs::Resolve::found, host, {}};
  if (dosfs::Drives::from_environment().reaches_outside(where)) return std::nullopt;
  return host;
}

// The archive's name as DOS shows it (an alias for a host name DOS cannot spell).
std::string shown_name(const fs::path& host, const std::string& given) {
  if (auto dos = dosfs::Drives::from_environment().dos_path_of(host)) {
    std::size_t slash = dos->rfind('\\');
    return dos->substr(slash + 1);
  }
  return platform::upper_ascii(fs::path(given).filename().string());
}

// unzip compares every member with every name it is given. Up to this many members shown are
// named; past it unzip extracts the whole archive in one run and the rest is passed over, so the
// time stays linear in the members.
constexpr std::size_t most_named_members = 100;

// unzip's status when none of the names it was given matched a member.
constexpr int unzip_no_match = 11;

enum class Refusal { none, encrypted, method };

// One member in the output of an unzip run: shown under its " Extracting:" line, or passed over.
struct Piece {
  const ZipMember* member;
  Refusal refusal = Refusal::none;
  bool shown = true;
};

bool is_file_member(const ZipMember& member) { return !member.name.empty() && !member.name.ends_with('/'); }

// Every file member in the directory's order, those that match shown. One that unzip cannot
// extract without asking (encrypted) or at all (its method) is refused; so is every member of the
// same name, since unzip takes a name for every member that holds it.
std::vector<Piece> pieces_of(const std::vector<ZipMember>& members,
                             const std::vector<std::string>& patterns) {
  std::vector<Piece> pieces;
  std::unordered_map<std::string_view, Refusal> refused;
  for (const ZipMember& member : members) {
    if (!is_file_member(member)) continue;
    Refusal refusal = member.encrypted                 ? Refusal::encrypted
                      : !unzip_extracts(member.method) ? Refusal::method
                                                       : Refusal::none;
    if (refusal != Refusal::none) refused.emplace(member.name, refusal);
    pieces.push_back({&member, refusal, member_matches(patterns, member.name)});
  }
  if (!refused.empty())
    for (Piece& piece : pieces)
      if (auto found = refused.find(piece.member->name);
          found != refused.end() && piece.refusal == Refusal::none)
        piece.refusal = found->second;
  return pieces;
}

// The output of one unzip run, which holds the given pieces in this order, cut into the members
// by their sizes: each shown one under its " Extracting:" line, a refused one reported in its
// place (unzip extracts no refused member), one passed over left out.
class MemberStream {
 public:
  MemberStream(const std::vector<Piece>& pieces, std::vector<std::size_t> order)
      : pieces_(pieces), order_(std::move(order)) {}

  void feed(std::string_view bytes) {
    for (;;) {
      settle();
      if (bytes.empty() || at_ == order_.size()) break;
      std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
      if (piece().shown) {
        platform::write_stdout_bytes(bytes.substr(0, count));
        last_ = bytes[count - 1];
      }
      left_ -= count;
      written_ += count;
      bytes.remove_prefix(count);
    }
    if (!bytes.empty()) overflowed_ = true;
  }

  // Ends the members that are left; true when the output held each member's bytes exactly. A
  // member of which unzip wrote nothing, every member when it extracted none (a name that it did
  // not take as given), is reported as not shown: its text never stands under another's name.
  bool finish(bool extracted_none) {
    if (!extracted_none) settle();
    bool complete = at_ == order_.size() && !overflowed_;
    while (at_ < order_.size()) {
      if (!started_ && !begin_member()) continue;
      if (piece().shown) {
        if (extracted_none || (written_ == 0 && left_ != 0))
          say("PKUNZIP: not extracted by unzip, not shown - " + piece().member->name);
        else if (last_ != '\n')
          say("");
      }
      started_ = false;
      ++at_;
    }
    return complete;
  }

 private:
  const Piece& piece() const { return pieces_[order_[at_]]; }

  // The member's " Extracting:" line; a refused one is reported and done with then (false).
  bool begin_member() {
    const Piece& next = piece();
    if (next.shown) say(" Extracting: " + next.member->name);
    if (next.refusal != Refusal::none) {
      if (next.shown)
        say(next.refusal == Refusal::encrypted
                ? "PKUNZIP: encrypted, not shown (it needs a password) - " + next.member->name
                : "PKUNZIP: stored by a method that cannot be extracted - " + next.member->name);
      ++at_;
      return false;
    }
    started_ = true;
    left_ = next.member->size;
    written_ = 0;
    last_ = '\n';
    return true;
  }

  // Begins the next members and ends those whose bytes are all there.
  void settle() {
    while (at_ < order_.size()) {
      if (!started_ && !begin_member()) continue;
      if (left_ != 0) return;
      if (piece().shown && last_ != '\n') say("");
      started_ = false;
      ++at_;
    }
  }

  const std::vector<Piece>& pieces_;
  std::vector<std::size_t> order_;
  std::size_t at_ = 0;
  bool started_ = false;
  std::uint64_t left_ = 0;
  std::uint64_t written_ = 0;
  char last_ = '\n';
  bool overflowed_ = false;
};

// The argument bytes of one unzip run, well below the host's limit on an argument list.
constexpr std::size_t most_argument_bytes = 256u << 10;

// True for a name that unzip matches as stored: ASCII alone, and short enough to be kept whole.
bool unzip_takes_as_given(std::string_view name) {
  constexpr std::size_t longest_kept_name = 4095;
  return name.size() <= longest_kept_name &&
         std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One unzip run after "-p ARCHIVE", and the pieces its output holds, in order.
struct UnzipRun {
  std::vector<std::string> arguments;
  std::vector<std::size_t> pieces;
  bool extracts_any = false;  // false when every piece is refused: unzip is not started
};

std::vector<UnzipRun> unzip_runs(std::vector<Piece>& pieces) {
  std::size_t shown = 0;
  for (const Piece& piece : pieces) shown += piece.shown;
  std::vector<UnzipRun> runs;
  if (shown > most_named_members) {
    // The whole archive but the refused members.
    UnzipRun all;
    std::unordered_map<std::string_view, bool> excluded;
    for (std::size_t at = 0; at < pieces.size(); ++at) {
      const Piece& piece = pieces[at];
      all.pieces.push_back(at);
      all.extracts_any = all.extracts_any || piece.refusal == Refusal::none;
      if (piece.refusal != Refusal::none && excluded.emplace(piece.member->name, true).second) {
        if (all.arguments.empty()) all.arguments.push_back("-x");
        all.arguments.push_back(unzip_literal(piece.member->name));
      }
    }
    runs.push_back(std::move(all));
    return runs;
  }
  // Only the members shown, named. unzip does not take every name as it is stored: it cuts a name
  // past 4,095 bytes and converts a DOS archive's letters past ASCII to its own character set,
  // and then extracts nothing for it. Such a name gets a run of its own, so that its member's
  // place is never taken by another's text; the others share runs (a name and all its members in
  // one, as unzip extracts every member that holds a name), each run's arguments of a size that
  // the host takes.
  std::erase_if(pieces, [](const Piece& piece) { return !piece.shown; });
  std::unordered_map<std::string_view, std::size_t> run_of_name;
  std::optional<std::size_t> shared;  // the run that the next name taken as given joins
  std::size_t shared_bytes = 0;
  for (std::size_t at = 0; at < pieces.size(); ++at) {
    const Piece& piece = pieces[at];
    auto [found, added] = run_of_name.emplace(piece.member->name, 0);
    if (added) {
      bool as_given = unzip_takes_as_given(piece.member->name);
      std::string literal = unzip_literal(piece.member->name);
      if (!as_given || !shared || shared_bytes + literal.size() > most_argument_bytes) {
        runs.emplace_back();
        if (as_given) {
          shared = runs.size() - 1;
          shared_bytes = 0;
        }
      }
      found->second = as_given ? *shared : runs.size() - 1;
      UnzipRun& run = runs[found->second];
      if (piece.refusal == Refusal::none) {
        if (as_given) shared_bytes += literal.size() + 1;
        run.arguments.push_back(std::move(literal));
        run.extracts_any = true;
      }
    }
    runs[found->second].pieces.push_back(at);
  }
  return runs;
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

  auto directory = read_zip_directory(*archive);
  const std::vector<std::string> environment = platform::own_environment();
  say("Searching ZIP: " + shown_name(*archive, given));
  if (!directory) {
    say("PKUNZIP: not a ZIP archive, or a damaged one - " + shown_name(*archive, given));
    return 2;
  }

  std::vector<Piece> pieces = pieces_of(*directory, patterns);
  std::vector<UnzipRun> runs = unzip_runs(pieces);
  int status = 1;
  // A member left unshown is reported, and the others are shown all the same.
  for (const Piece& piece : pieces)
    if (piece.shown) status = std::max(status == 1 ? 0 : status, piece.refusal != Refusal::none ? 2 : 0);
  // The output of each unzip run is cut into the members by their sizes from the directory.
  for (UnzipRun& run : runs) {
    MemberStream stream(pieces, std::move(run.pieces));
    bool extracted = true;
    bool extracted_none = false;
    if (run.extracts_any) {
      std::vector<std::string> arguments{"-p", archive->string()};
      arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
      platform::ProgramEnd written = platform::run_captured(
          {*unzip, arguments, environment}, [&](std::string_view chunk) { stream.feed(chunk); }, true);
      extracted = written.started.ok() && written.status == 0;
      extracted_none = !written.started.ok() || written.status == unzip_no_match;
    }
    if (!stream.finish(extracted_none) || !extracted) status = 2;
  }
  if (status == 1) {
    std::string wanted;
    for (const std::string& pattern : patterns) wanted += (wanted.empty() ? "" : " ") + pattern;
    say("PKUNZIP: no file matches " + wanted);
  }
  return status;
}

}  // namespace shell
