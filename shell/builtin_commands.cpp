#include "shell/builtin_commands.h"

#include "platform/ascii.h"
#include "shell/copy_command.h"
#include "shell/dir_command.h"
#include "shell/type_command.h"
#include "shell/viewdiz_command.h"

namespace shell {

namespace {

constexpr BuiltinCommand builtin_commands[] = {
    {"COPY", run_copy},
    {"DIR", run_dir},
    {"TYPE", run_type},
    {"VIEWDIZ", run_viewdiz},
};

}  // namespace

// Only the whole word counts, so "DIRX" finds nothing. The row lives as long as the program.
const BuiltinCommand* find_builtin(std::string_view word) {
  std::string name = platform::upper_ascii(word);
  for (const BuiltinCommand& command : builtin_commands)
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace shell
