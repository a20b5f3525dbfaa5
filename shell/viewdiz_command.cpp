#include "shell/viewdiz_command.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/ascii.h"
#include "platform/file_service.h"
#include "platform/held_program.h"
#include "platform/program_starter.h"
#include "platform/std_streams.h"
#include "platform/stop_signals.h"
#include "shell/archive_listing.h"
#include "shell/arj.h"
#include "shell/dos_location.h"
#include "shell/program_search.h"
#include "shell/tar_stream.h"
#include "shell/zip_members.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// The reader of a kind. The Unarchiver's lsar and unar read every old board format and the newer
// ones (LHA, ARC and PAK's own methods, ZOO, RAR up to 5, 7-Zip, CAB) with one listing that tells
// size, encryption and kind of every member, and unar gives out a member by its index, so that
// how a name is spelt or converted never decides which bytes are shown. For the description by
// its plain name unar starts beside lsar, by that name, and its bytes are shown only once the
// listing proves that the name picks out that one member and that it may be shown: each of the
// two spends most of its time starting up. A tar, plain or gzip'd
// (TGZ, and GZ for x.tar.gz), is read through once by our own tar reader, over gzip -dc for a
// gzip'd one: one pass and one program where a listing and a run per member would be three or
// more. GNU tar reads the rest: a tar under another compression, and a sparse member's bytes.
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

std::optional<fs::path> find_tool(const char* name) {
  return find_program(name, search_folders({}, path_variable()));
}

std::optional<Tools> find_tools(Reader reader) {
  if (reader == Reader::tar) {
    auto tar = find_tool("tar");
    if (!tar) return std::nullopt;
    return Tools{*tar, *tar};
  }
  auto lsar = find_tool("lsar");
  auto unar = find_tool("unar");
  if (!lsar || !unar) return std::nullopt;
  return Tools{*lsar, *unar};
}

// The archive as given, a DOS path through the drives: an ordinary file of its drive, never one
// that a link elsewhere on the host stands for.
std::optional<fs::path> find_archive(const dosfs::Drives& drives, const std::string& given) {
  Located located = locate(drives, given);
  if (located.where.status != dosfs::Resolve::found) return std::nullopt;
  fs::path real;
  if (drives.reaches_outside(located.where, &real)) return std::nullopt;
  if (!platform::is_file(platform::host_file_service(), real)) return std::nullopt;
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
  captured.ended_well = end.started.ok() && end.status == 0;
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

Shown not_shown(const Kind& kind, const std::string& why, const ArchiveMember& member, Output& out) {
  out.line(std::string(kind.name) + ": " + why + " - " + member.name);
  return Shown{false, 0};
}

// The member's " Extracting:" line, and why it is not shown when it is not: nothing when its
// bytes may be given out.
std::optional<Shown> refused(const Kind& kind, const std::string& reader, const ArchiveMember& member,
                             Output& out) {
  out.line(" Extracting: " + member.name);
  if (!member.is_file) return not_shown(kind, "not a file, not shown", member, out);
  if (member.encrypted) return not_shown(kind, "encrypted, not shown (it needs a password)", member, out);
  if (kind.reader == Reader::unar && member.index.empty())
    return not_shown(kind, "not extracted by " + reader + ", not shown", member, out);
  return std::nullopt;
}

// The member's bytes as they come, and how its turn ended once they are all there.
class MemberBytes {
 public:
  explicit MemberBytes(Output& out) : out_(out) {}
  void write(std::string_view chunk) {
    out_.write(chunk);
    written_ += chunk.size();
    last_ = chunk.back();
  }
  // A line end after bytes that end without one; whether all `size` bytes came.
  bool end(std::uint64_t size) {
    if (last_ != '\n') out_.line("");
    return written_ == size;
  }
  std::uint64_t written() const { return written_; }

 private:
  Output& out_;
  std::uint64_t written_ = 0;
  char last_ = '\n';
};

// A run of the reader that hands the member's bytes to `output` as they come.
using ReaderRun = std::function<platform::ProgramEnd(const std::function<void(std::string_view)>& output)>;

// The member, under its " Extracting:" line, as the reader's run gives it out, or why not.
Shown show_member(const Kind& kind, const std::string& reader, const ArchiveMember& member,
                  const ReaderRun& run, Output& out) {
  if (auto refusal = refused(kind, reader, member, out)) return *refusal;
  MemberBytes bytes(out);
  platform::ProgramEnd end = run([&](std::string_view chunk) { bytes.write(chunk); });
  // Ctrl-C (on a bomb of a description, say) ended the reader, and ends the view with it.
  if (int stop = platform::stop_signal(); stop != 0) {
    out.line("");
    return Shown{false, stop};
  }
  if (bytes.written() == 0 && member.size != 0)
    return not_shown(kind, "not extracted by " + reader + ", not shown", member, out);
  bool whole = bytes.end(member.size);
  return Shown{end.started.ok() && end.status == 0 && whole, 0};
}

// A run of the reader of the member's own, started when it is asked to give the bytes out.
ReaderRun run_of_its_own(const Kind& kind, const fs::path& extractor, const fs::path& archive,
                         const ArchiveMember& member, int occurrence) {
  return [&kind, &extractor, &archive, &member,
          occurrence](const std::function<void(std::string_view)>& output) {
    return platform::run_captured(
        {extractor, extract_arguments(kind.reader, archive, member, occurrence), platform::own_environment()},
        output, true);
  };
}

// The member by a run of the reader of its own.
Shown show_member(const Kind& kind, const fs::path& extractor, const fs::path& archive,
                  const ArchiveMember& member, int occurrence, Output& out) {
  return show_member(kind, extractor.filename().string(), member,
                     run_of_its_own(kind, extractor, archive, member, occurrence), out);
}

// Whether the member is one the patterns ask for: a folder never is.
bool is_asked_for(const std::vector<std::string>& patterns, const ArchiveMember& member) {
  return !member.is_folder && member_matches(patterns, member.name);
}

// Which matching members have a turn (the first most_members_shown), and the status that the
// view ends with.
class Turns {
 public:
  Turns(const Kind& kind, std::vector<std::string> patterns, Output& out)
      : kind_(kind), patterns_(std::move(patterns)), out_(out) {}

  // The occurrence of the member's name so far (the first of two members of one name is 1) when
  // it has a turn; nothing when it does not.
  std::optional<int> turn_of(const ArchiveMember& member) {
    int occurrence = ++occurrences_[member.name];
    if (!is_asked_for(patterns_, member)) return std::nullopt;
    if (status_ == 1) status_ = 0;
    if (shown_ == most_members_shown) {
      ++passed_over_;
      return std::nullopt;
    }
    ++shown_;
    return occurrence;
  }
  void ended(bool whole) {
    if (!whole) status_ = 2;
  }
  // What is left to say, and the status.
  int finish() {
    const std::string tag = std::string(kind_.name) + ": ";
    if (passed_over_ != 0) out_.line(tag + std::to_string(passed_over_) + " more members match, not shown");
    if (status_ == 1) {
      std::string wanted;
      for (const std::string& pattern : patterns_) wanted += (wanted.empty() ? "" : " ") + pattern;
      out_.line(tag + "no file matches " + wanted);
    }
    return status_;
  }

 private:
  const Kind& kind_;
  std::vector<std::string> patterns_;
  Output& out_;
  int status_ = 1;
  std::size_t shown_ = 0;
  std::size_t passed_over_ = 0;
  std::map<std::string, int> occurrences_;  // of each name so far, for tar
};

// How a tar is read: through by our own reader, from the file itself or from gzip -dc; or, for
// what our reader does not read (another compression), listed and given out by GNU tar.
enum class TarSource { file, gzip, gnu_tar };

TarSource tar_source_of(const fs::path& archive) {
  std::string first;
  platform::host_file_service().read_chunks(
      archive, 512,
      [&](std::string_view chunk) {
        first.append(chunk.substr(0, 512 - first.size()));
        return first.size() < 512;
      },
      platform::FileService::Links::refuse);
  if (first.starts_with("\x1f\x8b")) return TarSource::gzip;
  return is_tar_block(first) ? TarSource::file : TarSource::gnu_tar;
}

const char* package_of(Reader reader, TarSource source) {
  if (reader == Reader::unar) return "unar";
  return source == TarSource::gzip ? "gzip" : "tar";
}

// The members of a tar as our reader hands them over, in one pass: each with a turn shown as its
// bytes go by. A sparse member is given out by GNU tar, which knows every form of its map.
class TarView {
 public:
  TarView(const Kind& kind, const fs::path& archive, Turns& turns, Output& out)
      : kind_(kind), archive_(archive), turns_(turns), out_(out) {}

  // True to be handed the member's bytes.
  bool take(const TarEntry& entry) {
    if (stop_ != 0) return false;
    std::optional<int> occurrence = turns_.turn_of(entry.member);
    if (!occurrence) return false;
    if (entry.sparse) {
      show_sparse(entry.member, *occurrence);
      return false;
    }
    if (auto refusal = refused(kind_, "", entry.member, out_)) {
      turns_.ended(refusal->whole);
      return false;
    }
    bytes_.emplace(out_);
    size_ = entry.member.size;
    return true;
  }
  void data(std::string_view chunk) {
    if (stop_ == 0) stop_ = platform::stop_signal();
    if (stop_ == 0) bytes_->write(chunk);
  }
  void member_end() {
    if (stop_ == 0) turns_.ended(bytes_->end(size_));
    bytes_.reset();
  }
  // The end of a member cut off by damage: its line end.
  void cut() {
    if (bytes_) bytes_->end(size_);
  }
  // A stop from outside that ended the view, or 0.
  int stop() {
    if (stop_ == 0) stop_ = platform::stop_signal();
    return stop_;
  }

 private:
  void show_sparse(const ArchiveMember& member, int occurrence) {
    if (!tar_) tar_ = find_tool("tar");
    if (!tar_) {
      refused(kind_, "tar", member, out_);
      turns_.ended(not_shown(kind_, "no reader installed (apt-get install tar)", member, out_).whole);
      return;
    }
    Shown shown = show_member(kind_, *tar_, archive_, member, occurrence, out_);
    stop_ = shown.stop_signal;
    turns_.ended(shown.whole);
  }

  const Kind& kind_;
  const fs::path& archive_;
  Turns& turns_;
  Output& out_;
  std::optional<fs::path> tar_;  // found when a sparse member needs it
  std::optional<MemberBytes> bytes_;
  std::uint64_t size_ = 0;
  int stop_ = 0;
};

// The tar read through once, from the file or from gzip -dc. A damaged tail after members already
// shown is one line more.
int view_tar(const Kind& kind, TarSource source, const fs::path& archive, const std::string& given,
             const std::optional<fs::path>& gzip, Turns& turns, Output& out) {
  TarView view(kind, archive, turns, out);
  TarStream stream(TarHandlers{[&](const TarEntry& entry) { return view.take(entry); },
                               [&](std::string_view chunk) { view.data(chunk); },
                               [&] { view.member_end(); }});
  bool read_well = true;
  if (source == TarSource::gzip) {
    platform::ProgramEnd end = platform::run_captured(
        {*gzip, {"-dc", "--", archive.string()}, platform::own_environment()},
        [&](std::string_view chunk) { stream.feed(chunk); }, false);
    // gzip's status 2 is a warning (trailing bytes after the data), the tar itself read whole.
    read_well = end.started.ok() && (end.status == 0 || end.status == 2);
  } else {
    read_well =
        platform::host_file_service()
            .read_chunks(
                archive, UINT64_MAX,
                [&](std::string_view chunk) { return stream.feed(chunk) && platform::stop_signal() == 0; },
                platform::FileService::Links::refuse)
            .ok();
  }
  if (int stop = view.stop(); stop != 0) {
    out.line("");
    return 128 + stop;
  }
  if (!read_well || !stream.ended_well()) {
    view.cut();
    out.line(std::string(kind.name) + ": not an archive of that kind, or a damaged one - " +
             shown_name(given));
    turns.ended(false);
  }
  return turns.finish();
}

// The one pattern when it is a plain name: letters, digits, "_", "." and "-" not first.
std::optional<std::string> plain_name(const std::vector<std::string>& patterns) {
  if (patterns.size() != 1 || patterns[0].empty() || patterns[0][0] == '-') return std::nullopt;
  for (char c : patterns[0])
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return std::nullopt;
  return patterns[0];
}

// The member that a run of unar by the plain name gives out, and only it, when it is the one
// member asked for and one to show: its path is the name in some case and no other member's is,
// so unar picks it alone. Nothing when the listing shows anything else (two members of the name,
// the name in a folder, a link, an encrypted member): such a view goes member by member as ever.
const ArchiveMember* member_picked_by(const std::string& name, const std::vector<std::string>& patterns,
                                      const std::vector<ArchiveMember>& members) {
  const std::string wanted = platform::upper_ascii(name);
  const ArchiveMember* asked = nullptr;
  const ArchiveMember* named = nullptr;
  for (const ArchiveMember& member : members) {
    if (is_asked_for(patterns, member)) {
      if (asked) return nullptr;
      asked = &member;
    }
    if (platform::upper_ascii(member.name) == wanted) {
      if (named) return nullptr;
      named = &member;
    }
  }
  if (!asked || asked != named || !asked->is_file || asked->encrypted || asked->index.empty()) return nullptr;
  return asked;
}

// The member as the unar started beside lsar gives it out. Should that run give none of its bytes
// (unar spelt its path otherwise), the member is given out by a run of its own as ever, and the
// first run's complaint is not shown.
Shown show_held_member(const Kind& kind, platform::HeldProgram& held, const fs::path& extractor,
                       const fs::path& archive, const ArchiveMember& member, Output& out) {
  ReaderRun own_run = run_of_its_own(kind, extractor, archive, member, 1);
  return show_member(
      kind, extractor.filename().string(), member,
      [&](const std::function<void(std::string_view)>& output) {
        std::uint64_t given = 0;
        std::string errors;
        platform::ProgramEnd end = held.take(
            [&](std::string_view chunk) {
              given += chunk.size();
              output(chunk);
            },
            errors);
        bool gave_none = given == 0 && (member.size != 0 || !end.started.ok() || end.status != 0);
        if (gave_none && platform::stop_signal() == 0) return own_run(output);
        platform::write_stderr_bytes(errors);
        return end;
      },
      out);
}

}  // namespace

int run_viewdiz(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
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
  const std::vector<std::string> patterns_asked = patterns;

  auto archive = find_archive(drives, given);
  if (!archive) {
    out.line(tag + "archive not found - " + given);
    return 2;
  }
  TarSource source = kind->reader == Reader::tar ? tar_source_of(*archive) : TarSource::gnu_tar;
  std::optional<fs::path> gzip;
  std::optional<Tools> tools;
  if (source == TarSource::gzip) gzip = find_tool("gzip");
  if (source == TarSource::gnu_tar) tools = find_tools(kind->reader);
  if (source == TarSource::gzip ? !gzip : source == TarSource::gnu_tar && !tools) {
    out.line(tag + "no reader installed (apt-get install " + package_of(kind->reader, source) + ")");
    return 4;
  }
  out.line("Searching " + std::string(kind->name) + ": " + shown_name(given));
  Turns turns(*kind, std::move(patterns), out);
  if (source != TarSource::gnu_tar) return view_tar(*kind, source, *archive, given, gzip, turns, out);

  // unar is started at once beside lsar for a plain name, the review's FILE_ID.DIZ: two programs
  // that each spend most of their time starting up then take the time of one. unar matches a
  // pattern against a member's whole path, case and all: the name's pattern takes it in any case.
  std::optional<std::string> name = plain_name(patterns_asked);
  std::optional<platform::HeldProgram> held;
  if (name && kind->reader == Reader::unar)
    held.emplace(platform::ProgramCall{tools->extractor,
                                       {"-q", "-o", "-", archive->string(), case_blind_pattern(*name)},
                                       platform::own_environment()});
  auto members = list_members(kind->reader, *tools, *archive);
  // Ctrl-C while a long listing ran (a bomb's) ended the lister: the view ends, as in a member.
  if (int stop = platform::stop_signal(); stop != 0) return 128 + stop;
  if (!members) {
    out.line(tag + "not an archive of that kind, or a damaged one - " + shown_name(given));
    return 2;
  }
  const ArchiveMember* held_member = held ? member_picked_by(*name, patterns_asked, *members) : nullptr;
  if (!held_member) held.reset();
  for (const ArchiveMember& member : *members) {
    std::optional<int> occurrence = turns.turn_of(member);
    if (!occurrence) continue;
    Shown turn = &member == held_member
                     ? show_held_member(*kind, *held, tools->extractor, *archive, member, out)
                     : show_member(*kind, tools->extractor, *archive, member, *occurrence, out);
    if (turn.stop_signal != 0) return 128 + turn.stop_signal;
    turns.ended(turn.whole);
  }
  return turns.finish();
}

}  // namespace shell
