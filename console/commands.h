// Commands handed to the command interpreter, and deleting files by pattern.
#pragma once

#include <filesystem>

#include "console/text.h"

namespace console {

// Runs the command through the interpreter (COMSPEC, else our own) and waits for it; its output
// is shown on the screen. Over 124 characters fails with 5. The interpreter works in the given
// host folder (a DOS current directory of the drive that holds it), or in ours when none is given.
void run_command(const Text& command, const std::filesystem::path& working_directory = {});

enum class NoMatch { fail, allowed };

// Deletes every ordinary file that matches; 53 when none does (unless no_match is allowed),
// 55 for a file open on a channel.
void delete_matching(const Text& pattern, NoMatch no_match = NoMatch::fail);

}  // namespace console
