#include "quilldock/program_values.h"

#include "console/text.h"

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

}  // namespace quilldock
