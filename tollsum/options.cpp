#include "tollsum/options.h"

#include <vector>

namespace tollsum {

namespace {

// A new option is a row here and a line of its description; main reads it from the command line.
const std::vector<console::OptionRow> option_rows = {};

constexpr std::string_view about =
    "Rebuilds the cost file C:\\TEMP\\COSTFILE.DAT from quilldock's work file\n"
    "C:\\TEMP\\WORKFILE.DAT: one line of name and cost for each work-file line.\n";

constexpr std::string_view notes =
    "Drives: QUILLDOCK_DRIVE_<LETTER>=<host folder> maps a drive letter, an empty\n"
    "value unmaps it; without a setting C: is\n"
    "${XDG_DATA_HOME:-$HOME/.local/share}/quilldock/c and Z: is /.\n"
    "\n"
    "Manual: man tollsum\n";

}  // namespace

const console::ProgramUsage& usage() {
  static const console::ProgramUsage program_usage{"tollsum", about, option_rows, notes};
  return program_usage;
}

}  // namespace tollsum
