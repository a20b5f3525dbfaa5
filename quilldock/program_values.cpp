#include "quilldock/program_values.h"

#include "console/channels.h"
#include "console/environment.h"
#include "console/failure.h"
#include "console/text.h"
#include "dosfs/drives.h"
#include "platform/ascii.h"

namespace quilldock {

ProgramValues& program_values() {
  static ProgramValues values;
  return values;
}

console::Text source_file_name() {
  const ProgramValues& values = program_values();
  const console::Text& source = values.source_directory;
  // An empty source or a bare drive ("C:") is a current directory, the one that DIR listed; a
  // backslash after it would name the drive's root instead.
  if (source.empty() || source.back() == ':') return console::concat(source, values.current_name);
  return console::concat(console::concat(source, "\\"), values.current_name);
}

console::Text full_source_file_name() {
  try {
    return console::full_path(source_file_name()).path;
  } catch (const console::Failure&) {
    return source_file_name();
  }
}

console::Text host_name_behind_alias() {
  const console::Text& name = program_values().current_name;
  // Only a name with "~" can be an alias: an 8.3 name is its own host name's, with nothing to look up.
  if (name.find('~') == console::Text::npos) return "";
  dosfs::Resolution where = console::environment().drives().resolve(full_source_file_name());
  if (where.status != dosfs::Resolve::found) return "";
  std::string host = where.host.filename().string();
  return platform::upper_ascii(host) == name ? "" : host;
}

}  // namespace quilldock
