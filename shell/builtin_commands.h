// The commands built into the interpreter, found by name: adding one is its own file and a row in
// the table of builtin_commands.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

struct BuiltinCommand {
  // The name as DOS matched it, in upper case: "dir", "Dir" and "DIR" are one command.
  const char* name;
  // Runs with the words after the name; the exit status.
  int (*run)(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out);
};

// The built-in command named by a command line's first word, in any case; nullptr when the word
// names an outside program.
const BuiltinCommand* find_builtin(std::string_view word);

}  // namespace shell
