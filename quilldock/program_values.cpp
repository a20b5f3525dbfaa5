#include "quilldock/program_values.h"

#include "console/text.h"

namespace quilldock {

ProgramValues& program_values() {
  static ProgramValues values;
  return values;
}

console::Text source_file_name() {
  const ProgramValues& values = program_values();
  return console::concat(console::concat(values.source_directory, "\\"), values.current_name);
}

}  // namespace quilldock
