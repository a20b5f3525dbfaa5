// The interpreter's command-line splitter over arbitrary lines: words are never empty and hold no
// delimiter and no ">", they come from the line in its order, the last run of ">" decides whether
// the output is redirected and appended, its target is the word after it, and splitting the
// line's plain form (words joined by blanks, then the redirection) gives the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool plain_word(const std::string& word) {
  for (char c : word)
    if (shell::is_dos_delimiter(c) || c == '>') return false;
  return true;
}

std::string plain_form(const shell::CommandLine& line) {
  std::string form;
  for (const std::string& word : line.words) form += word + " ";
  if (line.output) form += (line.output->append ? ">>" : ">") + line.output->target;
  return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  shell::CommandLine split = shell::split_command_line(line);

  std::size_t from = 0;
  for (const std::string& word : split.words) {
    require(!word.empty() && plain_word(word));
    std::size_t at = line.find(word, from);
    require(at != std::string_view::npos);
    from = at + word.size();
  }

  std::size_t last_sign = line.rfind('>');
  require(split.output.has_value() == (last_sign != std::string_view::npos));
  if (split.output) {
    std::size_t run_start = last_sign;
    while (run_start > 0 && line[run_start - 1] == '>') --run_start;
    // A run of signs is read as ">>" pairs, so an odd run ends in a lone ">".
    require(split.output->append == ((last_sign - run_start + 1) % 2 == 0));
    std::size_t i = last_sign + 1;
    while (i < line.size() && shell::is_dos_delimiter(line[i])) ++i;
    std::size_t end = i;
    while (end < line.size() && !shell::is_dos_delimiter(line[end])) ++end;
    require(split.output->target == line.substr(i, end - i));
  }

  shell::CommandLine again = shell::split_command_line(plain_form(split));
  require(again.words == split.words);
  require(again.output.has_value() == split.output.has_value());
  if (split.output) {
    require(again.output->target == split.output->target && again.output->append == split.output->append);
  }
  return 0;
}
