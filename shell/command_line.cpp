/*
 * Walks the line once from left to right with one shared position, which both helpers move
 * forward. Each round takes either a redirection or a word.
 */
#include "shell/command_line.h"

namespace shell {

bool is_dos_delimiter(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=' || c == '\r' || c == '\n';
}

CommandLine split_command_line(std::string_view line) {
  CommandLine result;
  std::size_t i = 0;
  auto skip_delimiters = [&] {
    while (i < line.size() && is_dos_delimiter(line[i])) ++i;
  };
  // A word ends at a delimiter or at the next redirection sign.
  auto take_word = [&] {
    std::size_t start = i;
    while (i < line.size() && !is_dos_delimiter(line[i]) && line[i] != '>') ++i;
    return std::string(line.substr(start, i - start));
  };
  while (true) {
    skip_delimiters();
    if (i >= line.size()) break;
    if (line[i] == '>') {
      OutputRedirection redirection;
      ++i;
      if (i < line.size() && line[i] == '>') {
        redirection.append = true;
        ++i;
      }
      skip_delimiters();
      // In "> >> B" the second sign is no name: the target stays empty and the next round reads
      // ">>".
      if (i < line.size() && line[i] != '>') redirection.target = take_word();
      // Replaces an earlier redirection whole, its append flag included.
      result.output = std::move(redirection);
      continue;
    }
    result.words.push_back(take_word());
  }
  return result;
}

}  // namespace shell
