// The interpreter's command line: words split at DOS delimiters, and the output redirection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct OutputRedirection {
  std::string target;  // a DOS path as typed; empty when the sign had no name after it
  bool append = false;
};

struct CommandLine {
  std::vector<std::string> words;  // the command's name first
  std::optional<OutputRedirection> output;
};

// True for the bytes that separate words on a DOS command line.
bool is_dos_delimiter(char c);

// Splits a command line as the DOS interpreter did: words at blanks, tabs, commas, semicolons and
// equals signs; ">" or ">>" (with or without blanks after it) takes the next word as the file for
// the output, wherever it stands, the last one counting. There is no quoting.
CommandLine split_command_line(std::string_view line);

}  // namespace shell
