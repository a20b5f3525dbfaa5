#include "quilldock/options.h"

#include <vector>

namespace quilldock {

namespace {

// A new option is a row here and a line of its description; main reads it from the command line.
const std::vector<console::OptionRow> option_rows = {
    {"--record", "FILE", "write every reply to FILE as it is typed; quilldock < FILE replays the run"},
    {"--undo", "", "take back the newest journaled run that is not yet taken back"},
    {"--force", "", "with --undo: take back what can be taken back and list the rest"},
    {"--dry-run", "", "with --undo: list what it would do, step by step, and change nothing"},
    {"--history", "", "list the journaled runs, newest first, and the journal's size"},
};

constexpr std::string_view about =
    "Takes a batch of uploaded files into the file areas of a WILDCAT board: lists\n"
    "the upload directory into C:\\TEMP\\FILELIST.BBS and C:\\TEMP\\FILES.BBS, shows\n"
    "an archive's .DIZ description on request, copies each added file into its file\n"
    "area, writes the work file C:\\TEMP\\WORKFILE.DAT for WCFILE and appends download\n"
    "costs to C:\\TEMP\\COSTFILE.DAT.\n";

constexpr std::string_view notes =
    "Drives: QUILLDOCK_DRIVE_<LETTER>=<host folder> maps a drive letter, an empty\n"
    "value unmaps it; without a setting C: is\n"
    "${XDG_DATA_HOME:-$HOME/.local/share}/quilldock/c and Z: is /.\n"
    "\n"
    "Replies from a file (quilldock < replies): a carriage return ends a reply and a\n"
    "line feed is ignored, as on the keyboard; write each reply followed by \\r (or\n"
    "\\r\\n). A file whose lines end in a line feed alone reads as one long reply: the\n"
    "run ends with 62, Input past end of file, and standard error says that a reply\n"
    "ends with a carriage return.\n"
    "\n"
    "Journal: each run records what it needs to be taken back in\n"
    "${XDG_STATE_HOME:-$HOME/.local/state}/quilldock/journal/ (the newest 30 runs).\n"
    "\n"
    "Manual: man quilldock\n";

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Call it
// from main onwards: option_rows is filled during static initialization, and another file's
// initializer could run before that.
const console::ProgramUsage& usage() {
  static const console::ProgramUsage program_usage{"quilldock", about, option_rows, notes};
  return program_usage;
}

}  // namespace quilldock
