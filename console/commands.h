// Commands handed to the command interpreter, and deleting files by pattern.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "console/text.h"
#include "platform/command_report.h"

namespace console {

// Runs the command through the interpreter (COMSPEC, else our own) and waits for it; its output
// is shown on the screen. Over 124 characters fails with 5. The interpreter works in the given
// host folder (a DOS current directory of the drive that holds it), or in ours when none is given.
void run_command(const Text& command, const std::filesystem::path& working_directory = {});

// What the last command reported of its effects (command_report.h); nothing when the interpreter
// wrote no report, as one that is not ours never does.
const std::optional<std::vector<platform::ReportRecord>>& last_command_report();

// Deletes every ordinary file that matches; 53 when none does, 55 for a file open on a channel.
void delete_matching(const Text& pattern);

}  // namespace console
