#include "console/command_line.h"

#include <algorithm>

#include "console/environment.h"

namespace console {

namespace {

constexpr int usage_status = 2;

// A terminal's 80 columns less one: a line of exactly 80 wraps on some terminals and in some pagers.
constexpr std::size_t help_width = 79;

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

// Words joined by blanks, a line broken before a word that would pass help_width; each line after
// the first begins with indent blanks.
std::string wrapped(const std::vector<std::string>& words, std::size_t first_column, std::size_t indent) {
  std::string text;
  std::size_t column = first_column;
  for (std::size_t at = 0; at < words.size(); ++at) {
    if (at > 0 && column + 1 + words[at].size() > help_width) {
      text += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (at > 0) {
      text += ' ';
      ++column;
    }
    text += words[at];
    column += words[at].size();
  }
  return text;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == text.npos) end = text.size();
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

std::string usage_text(const ProgramUsage& usage) {
  std::vector<OptionRow> rows(usage.options.begin(), usage.options.end());
  rows.push_back(help_row);
  rows.push_back(version_row);

  std::string lead = "Usage: " + std::string(usage.program);
  std::vector<std::string> words{lead};
  for (const OptionRow& row : rows) words.push_back("[" + option_words(row) + "]");
  std::string text = wrapped(words, 0, lead.size() + 1) + "\n";
  text += usage.about;
  text += "\nOptions:\n";
  std::size_t width = 0;
  for (const OptionRow& row : rows) width = std::max(width, option_words(row).size());
  std::size_t description_column = 2 + width + 2;
  for (const OptionRow& row : rows) {
    std::string words_column = option_words(row);
    text += "  " + words_column + std::string(width - words_column.size() + 2, ' ') +
            wrapped(words_of(row.description), description_column, description_column) + "\n";
  }
  text += "\n";
  text += usage.notes;
  return text;
}

CommandLine refused_command_line(const ProgramUsage& usage, std::string_view complaint) {
  CommandLine refused;
  refused.exit_status = usage_status;
  std::string program(usage.program);
  refused.standard_error =
      program + ": " + std::string(complaint) + "\nTry '" + program + " --help' for more information.\n";
  return refused;
}

CommandLine read_command_line(const ProgramUsage& usage, const std::vector<std::string_view>& arguments) {
  CommandLine line;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view argument = arguments[at];
    std::string_view name = argument;
    std::optional<std::string_view> attached;  // the value of --name=VALUE
    if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
    const OptionRow* row = find_row(usage, name);
    if (!row && argument.starts_with('-'))
      return refused_command_line(usage, "unrecognized option '" + std::string(argument) + "'");
    if (!row) return refused_command_line(usage, "extra operand '" + std::string(argument) + "'");
    if (line.has(row->name))
      return refused_command_line(usage, "option '" + std::string(row->name) + "' given twice");
    std::string value;
    if (row->value_name.empty()) {
      if (attached)
        return refused_command_line(usage, "option '" + std::string(row->name) + "' takes no value");
    } else if (attached) {
      value = *attached;
    } else if (at + 1 < arguments.size()) {
      value = arguments[++at];
    } else {
      return refused_command_line(
          usage, "option '" + std::string(row->name) + "' needs " + std::string(row->value_name));
    }
    line.given.emplace(std::string(row->name), value);
  }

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
