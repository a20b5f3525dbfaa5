#include "dosfs/drives.h"

#include <string_view>
#include <vector>

#include "dosfs/dos_names.h"
#include "dosfs/host_files.h"
#include "platform/ascii.h"
#include "platform/file_service.h"
#include "platform/program_starter.h"

namespace dosfs {

using platform::HostEntry;
using platform::Known;
using platform::upper_ascii;

namespace {

namespace fs = std::filesystem;

std::optional<std::size_t> letter_index(char letter) {
  letter = upper_ascii(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return static_cast<std::size_t>(letter - 'A');
}

// True for an absolute path that is already in normal form: no empty, "." or ".." component and
// no trailing separator.
bool is_normal_absolute(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  for (std::size_t at = 0; at < path.size();) {
    std::size_t next = path.find('/', at + 1);
    if (next == std::string::npos) next = path.size();
    std::string_view part = std::string_view(path).substr(at + 1, next - at - 1);
    if (part.empty() || part == "." || part == "..") return false;
    at = next;
  }
  return true;
}

// An absolute, normal form without a trailing separator, so that roots compare component-wise.
fs::path normal_directory(const fs::path& path) {
  // Most paths come from a resolution, already so: they need no new path made.
  if (is_normal_absolute(path.native())) return path;
  fs::path absolute = path;
  if (path.is_relative()) {
    platform::Result<fs::path> working = host_files().working_directory();
    if (working.ok()) absolute = working.value / path;
  }
  fs::path normal = absolute.lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

// True when `root` holds `host`, component by component (the root itself included).
bool holds(const fs::path& root, const fs::path& host) {
  auto r = root.begin();
  auto h = host.begin();
  for (; r != root.end(); ++r, ++h) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (h == host.end() || *r != *h) return false;
  }
  return true;
}

// The part of `host` under `root`, when root holds it ("" for the root itself).
std::optional<fs::path> part_below(const fs::path& root, const fs::path& host) {
  auto r = root.begin();
  auto h = host.begin();
  for (; r != root.end(); ++r, ++h) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (h == host.end() || *r != *h) return std::nullopt;
  }
  fs::path below;
  for (; h != host.end(); ++h)
    if (!h->empty()) below /= *h;
  return below;
}

// What stat(2) tells of a path (links followed) into `status`; false, with `status` zeroed, when
// nothing answers.
bool stated(const fs::path& path, std::optional<HostEntry>& status) {
  platform::Result<HostEntry> state = host_files().stat(path);
  if (state.ok())
    status = state.value;
  else
    status.reset();
  return state.ok();
}

bool is_directory(const std::optional<HostEntry>& status) {
  return status && status->kind == HostEntry::Kind::directory;
}

std::size_t depth_of(const fs::path& path) {
  std::size_t depth = 0;
  for (const auto& part : path)
    if (!part.empty()) ++depth;
  return depth;
}

// The DOS spelling of a path below a directory, entry by entry through the name tables.
std::optional<std::string> dos_form_below(fs::path directory, const fs::path& below) {
  std::string out;
  for (const auto& part : below) {
    std::string dos_name = dos_name_of_entry(directory, part.string());
    if (dos_name.empty()) return std::nullopt;
    if (!out.empty()) out += '\\';
    out += dos_name;
    directory /= part;
  }
  return out;
}

fs::path default_c_drive(const Drives::Environment& environment) {
  auto setting = [&](const char* name) -> std::string {
    auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
  };
  fs::path data_home = setting("XDG_DATA_HOME");
  if (data_home.empty() || !data_home.is_absolute()) {
    std::string home = setting("HOME");
    if (home.empty()) return {};
    data_home = fs::path(home) / ".local" / "share";
  }
  return data_home / "quilldock" / "c";
}

std::vector<std::string> dos_components(std::string_view rest) {
  std::vector<std::string> components;
  std::string current;
  auto finish = [&] {
    if (current.empty() || current == ".") {
    } else if (current == "..") {
      if (!components.empty()) components.pop_back();  // never above the drive's root
    } else {
      components.push_back(upper_ascii(current));
    }
    current.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/')
      finish();
    else
      current += c;
  }
  finish();
  return components;
}

}  // namespace

Drives::Drives(const Environment& environment) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    fs::path path;
    auto setting = environment.find(std::string("QUILLDOCK_DRIVE_") + letter);
    if (setting != environment.end()) {
      if (setting->second.empty()) continue;
      path = setting->second;
    } else if (letter == 'C') {
      path = default_c_drive(environment);
      if (path.empty()) continue;
      // Made on first use so that the programs' C:\TEMP files have a home from the start.
      host_files().make_folder_and_parents(path / "TEMP");
    } else if (letter == 'Z') {
      path = "/";
    } else {
      continue;
    }
    Root root;
    root.path = normal_directory(path);
    platform::Result<fs::path> resolved = host_files().resolved_path(root.path);
    root.canonical = resolved.ok() ? std::move(resolved.value) : root.path;
    roots_[static_cast<std::size_t>(letter - 'A')] = std::move(root);
  }
}

const Drives& Drives::from_environment() {
  static const Drives drives = [] {
    Environment environment;
    for (const std::string& entry : platform::own_environment()) {
      std::string_view text = entry;
      std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) continue;
      environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return Drives(environment);
  }();
  return drives;
}

std::optional<fs::path> Drives::root(char letter) const {
  auto index = letter_index(letter);
  if (!index || !roots_[*index]) return std::nullopt;
  return roots_[*index]->path;
}

std::optional<Drives::Place> Drives::deepest_holding(const fs::path& host) const {
  // The part below is made only for the root that wins, not for every root that holds the path.
  const fs::path* best = nullptr;
  char letter = 0;
  std::size_t best_depth = 0;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!roots_[i]) continue;
    for (const fs::path* root : {&roots_[i]->path, &roots_[i]->canonical}) {
      if (!holds(*root, host)) continue;
      std::size_t depth = depth_of(*root);
      if (!best || depth > best_depth) {
        best = root;
        letter = static_cast<char>('A' + i);
        best_depth = depth;
      }
    }
  }
  if (!best) return std::nullopt;
  return Place{letter, *part_below(*best, host)};
}

std::optional<char> Drives::current_drive() const {
  platform::Result<fs::path> working = host_files().working_directory();
  if (!working.ok()) return std::nullopt;
  auto place = deepest_holding(working.value);
  if (!place) return std::nullopt;
  return place->letter;
}

std::optional<std::string> Drives::current_directory(char letter) const {
  auto index = letter_index(letter);
  if (!index || !roots_[*index]) return std::nullopt;
  const Root& root = *roots_[*index];
  platform::Result<fs::path> working = host_files().working_directory();
  if (!working.ok()) return std::string();
  // A drive that does not hold the working directory is at its root, as DOS starts every drive.
  for (const fs::path* base : {&root.canonical, &root.path}) {
    auto below = part_below(*base, working.value);
    if (!below) continue;
    auto dos = dos_form_below(*base, *below);
    if (dos) return dos;
  }
  return std::string();
}

Resolution Drives::resolve(const std::string& dos_path) const {
  Resolution result;
  if (dos_path.size() < 2 || dos_path[1] != ':') return result;
  auto index = letter_index(dos_path[0]);
  if (!index || !roots_[*index]) return result;

  fs::path directory = roots_[*index]->path;
  result.host = directory;
  std::vector<std::string> components = dos_components(std::string_view(dos_path).substr(2));
  // The root is asked about only when no entry below it could be stated, since one that can be
  // shows the root to be a directory.
  auto root_is_directory = [&] {
    std::optional<HostEntry> status;
    return stated(directory, status) && is_directory(status);
  };
  if (components.empty()) {
    if (!stated(directory, result.entry) || !is_directory(result.entry)) {
      result.entry.reset();
      result.status = Resolve::missing_path;
      return result;
    }
    result.status = Resolve::found;
    return result;
  }
  // A path whose every component is spelt exactly as its own DOS name (no alias) is first stated
  // whole: when the host finds it, each component is an entry spelt so, and each but the last a
  // directory, just as the walk below would find them one by one.
  bool all_own_names = true;
  for (const std::string& component : components)
    all_own_names = all_own_names && component.find('~') == std::string::npos && is_own_dos_name(component);
  if (all_own_names) {
    // Joined as text, which costs less than a path's appends, each of which splits it anew.
    std::string whole = directory.native();
    for (const std::string& component : components) {
      if (whole.back() != '/') whole += '/';
      whole += component;
    }
    if (stated(whole, result.entry)) {
      result.status = Resolve::found;
      result.host = std::move(whole);
      return result;
    }
    result.entry.reset();
  }
  std::optional<HostEntry> status;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const std::string& component = components[i];
    fs::path next;
    // What the step before found the directory to be, when it stated it.
    const std::optional<HostEntry> directory_status = std::move(status);
    status.reset();
    bool next_is_directory = false;
    // An entry spelt exactly so holds that name: the folder need not be read at all.
    bool exact = false;
    if (is_own_dos_name(component)) {
      next = directory / component;
      exact = stated(next, status);
      if (!exact) {
        next.clear();
        status.reset();
      }
    }
    if (!exact && i == 0 && !root_is_directory()) {
      result.status = Resolve::missing_path;
      return result;
    }
    if (exact) {
      next_is_directory = is_directory(status);
    } else if (Lookup holder = directory_status ? find_holder(directory, *directory_status, component)
                                                : find_holder(directory, component);
               holder.known == Known::found) {
      next = directory / holder.name;
      stated(next, status);
      next_is_directory = is_directory(status);
    } else if (holder.known == Known::none && component.find('~') == std::string::npos) {
      // No entry holds it, and no alias can be it.
    } else if (const NamedEntry* entry = dos_name_table(directory)->find_dos(component)) {
      next = directory / entry->host_name;
      next_is_directory = entry->directory;
      // The table may be older than a link's new target: the entry found is asked what it is now.
      if (last) stated(next, status);
    } else {
      // The exact DOS spelling may exist in a directory whose entries cannot be listed, or that
      // changed after its table was read.
      if (stated(directory / component, status)) {
        next = directory / component;
        next_is_directory = is_directory(status);
      }
    }
    if (next.empty()) {
      result.status = last ? Resolve::missing_leaf : Resolve::missing_path;
      result.host = directory / component;
      return result;
    }
    if (!last && !next_is_directory) {
      result.status = Resolve::missing_path;
      result.host = next;
      return result;
    }
    directory = std::move(next);
  }
  result.status = Resolve::found;
  result.host = directory;
  result.entry = status;
  return result;
}

bool Drives::reaches_outside(const Resolution& where, fs::path* real_out) const {
  if (real_out != nullptr) *real_out = where.host;
  if (where.status != Resolve::found) return false;
  std::optional<fs::path> real = real_path(where.host);
  if (!real) return false;  // nothing there to read: the reader's open says so
  fs::path target = std::move(*real);
  if (real_out != nullptr) *real_out = target;
  std::optional<HostEntry> status;
  // A device holds no file to give away (a test's /dev/full, a printer); no reader of ours takes
  // its bytes anyway, since readers take ordinary files only.
  if (stated(target, status) && status->kind == HostEntry::Kind::device) return false;
  auto place = deepest_holding(normal_directory(where.host));
  if (!place) return false;
  const Root& root = *roots_[static_cast<std::size_t>(place->letter - 'A')];
  return !part_below(root.canonical, target) && !part_below(root.path, target);
}

std::optional<std::string> Drives::dos_path_of(const fs::path& host) const {
  fs::path normal = normal_directory(host);
  auto place = deepest_holding(normal);
  if (!place) return std::nullopt;
  const Root& root = *roots_[static_cast<std::size_t>(place->letter - 'A')];
  std::string prefix = std::string(1, place->letter) + ":\\";
  for (const fs::path* base : {&root.path, &root.canonical}) {
    auto below = part_below(*base, normal);
    if (!below) continue;
    auto dos = dos_form_below(*base, *below);
    if (dos) return prefix + *dos;
  }
  return std::nullopt;
}

}  // namespace dosfs
