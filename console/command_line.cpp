/*
 * Turns a program's arguments into a CommandLine that either holds the given options or tells the
 * program to end at once with a status and a text. handle_command_line drops the program's name,
 * has read_command_line match each argument against the table, and writes the resulting texts
 * through the environment. A refusal starts a new CommandLine, so options read before the fault
 * are not in it.
 */
#include "console/command_line.h"

#include <algorithm>

#include "console/environment.h"

namespace console {

namespace {

constexpr int usage_status = 2;

constexpr OptionRow help_row{"--help", "", "show this help and end"};
constexpr OptionRow version_row{"--version", "", "show the version and end"};

std::string option_words(const OptionRow& row) {
  std::string words(row.name);
  if (!row.value_name.empty()) words += " " + std::string(row.value_name);
  return words;
}

// The two built-in rows are tried first, so a table row of the same name is never reached. The
// result points into the caller's table or at a constant; null means unknown.
const OptionRow* find_row(const ProgramUsage& usage, std::string_view name) {
  if (name == help_row.name) return &help_row;
  if (name == version_row.name) return &version_row;
  for (const OptionRow& row : usage.options)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

std::string usage_text(const ProgramUsage& usage) {
  std::vector<OptionRow> rows(usage.options.begin(), usage.options.end());
  rows.push_back(help_row);
  rows.push_back(version_row);

  std::string text = "Usage: " + std::string(usage.program);
  for (const OptionRow& row : rows) text += " [" + option_words(row) + "]";
  text += "\n";
  text += usage.about;
  text += "\nOptions:\n";
  // Descriptions line up two spaces after the longest option: next to "--record FILE" (13
  // characters), "--help" (6) gets 9 spaces.
  std::size_t width = 0;
  for (const OptionRow& row : rows) width = std::max(width, option_words(row).size());
  for (const OptionRow& row : rows) {
    std::string words = option_words(row);
    text += "  " + words + std::string(width - words.size() + 2, ' ') + std::string(row.description) + "\n";
  }
  text += "\n";
  text += usage.notes;
  return text;
}

CommandLine refused_command_line(const ProgramUsage& usage, std::string_view complaint) {
  CommandLine refused;
  refused.exit_status = usage_status;
  refused.standard_error =
      std::string(usage.program) + ": " + std::string(complaint) + "\n" + usage_text(usage);
  return refused;
}

CommandLine read_command_line(const ProgramUsage& usage, const std::vector<std::string_view>& arguments) {
  CommandLine line;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view argument = arguments[at];
    std::string_view name = argument;
    std::optional<std::string_view> attached;  // the value of --name=VALUE
    // Splits at the first equals sign, so "--record=a=b" gives the value "a=b". Without the two
    // dashes the argument stays whole.
    if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
    const OptionRow* row = find_row(usage, name);
    if (!row) return refused_command_line(usage, "unknown argument '" + std::string(argument) + "'");
    if (line.has(row->name))
      return refused_command_line(usage, "option '" + std::string(row->name) + "' given twice");
    std::string value;
    if (row->value_name.empty()) {
      // Tests for presence, not content: "--help=" is refused too.
      if (attached)
        return refused_command_line(usage, "option '" + std::string(row->name) + "' takes no value");
    } else if (attached) {
      value = *attached;
    } else if (at + 1 < arguments.size()) {
      // Takes the next argument as it is, even one that starts with dashes: "--record --help"
      // records to "--help" and shows no help.
      value = arguments[++at];
    } else {
      return refused_command_line(
          usage, "option '" + std::string(row->name) + "' needs " + std::string(row->value_name));
    }
    line.given.emplace(std::string(row->name), value);
  }

  // Decided only after the whole line was read, so a fault anywhere wins over --help, and --help
  // wins over --version.
  if (line.has(help_row.name)) {
    line.exit_status = 0;
    line.standard_output = usage_text(usage);
  } else if (line.has(version_row.name)) {
    line.exit_status = 0;
    line.standard_output = std::string(usage.program) + " " + QD_VERSION + "\n";
  }
  return line;
}

CommandLine handle_command_line(const ProgramUsage& usage, int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int at = 1; at < argc; ++at) arguments.emplace_back(argv[at]);
  CommandLine line = read_command_line(usage, arguments);
  environment().write_stdout(line.standard_output);
  environment().write_stderr(line.standard_error);
  return line;
}

}  // namespace console
