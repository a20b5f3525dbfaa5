// A program's command line: --help, --version, the program's own options from a table, and
// anything else refused in the GNU short form (the complaint and where to find the usage). It is
// read before the run starts, so that a refused or informational command line touches no file and
// no terminal.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// One option of a program: a row of its table and a line of its usage.
struct OptionRow {
  std::string_view name;         // "--record"
  std::string_view value_name;   // "FILE" when the option takes the next argument, empty for a switch
  std::string_view description;  // what it does, for the usage
};

// What --help shows: the usage line is built from the program's name and its options.
struct ProgramUsage {
  std::string_view program;            // "quilldock"
  std::string_view about;              // what the program does and which files it reads and writes
  std::span<const OptionRow> options;  // the program's own options; --help and --version are added
  std::string_view notes;              // drives, the reply-file rule, the manual
};

struct CommandLine {
  std::optional<int> exit_status;  // set when the program ends at once (--help, --version, refusal)
  std::string standard_output;     // what to write on standard output before it ends
  std::string standard_error;      // what to write on standard error before it ends
  std::map<std::string, std::string, std::less<>> given;  // option name to its value ("" for a switch)

  bool has(std::string_view name) const { return given.find(name) != given.end(); }
};

// The full usage: usage line, about, the options, the notes. Lines end with a line feed; the usage
// line and the option descriptions are wrapped at 79 columns (the about and notes come wrapped).
std::string usage_text(const ProgramUsage& usage);

// Reads the arguments after the program's name; writes nothing.
CommandLine read_command_line(const ProgramUsage& usage, const std::vector<std::string_view>& arguments);

// A command line the table allows but the program does not (an option without the one it needs):
// the program's name and the complaint, then "Try 'PROGRAM --help' for more information.", on
// standard error; exit status 2.
CommandLine refused_command_line(const ProgramUsage& usage, std::string_view complaint);

// Reads main's arguments and writes what the outcome holds on standard output and standard error.
// When its exit status is set, main returns it without starting the run.
CommandLine handle_command_line(const ProgramUsage& usage, int argc, const char* const* argv);

}  // namespace console
