// Scripted runs of the built programs: replies on standard input, the transcript from standard
// output and standard error, against drives mapped onto a temporary folder (test_support).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/child_run.h"
#include "testing/files.h"
#include "testing/temp_drives.h"

namespace tests {

using test_support::built_program;
using test_support::ChildResult;
using test_support::read_file;
using test_support::TempDrives;
using test_support::write_file;

// The replies as typed at the prompts: each line ended by a carriage return and a line feed.
std::string replies(const std::vector<std::string>& lines);

// Runs the program with the given bytes as standard input, in the given working directory, with
// exactly the given environment; to its end, or to the runner's deadline (a failure). Standard
// error goes into output with standard output, in the order written.
ChildResult run_scripted(const std::filesystem::path& program, const std::string& input,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& working_directory);

// The same with arguments after the program's name, and standard error kept apart in errors.
ChildResult run_with_arguments(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments, const std::string& input,
                               const std::map<std::string, std::string>& environment,
                               const std::filesystem::path& working_directory);

// quilldock as the sysop starts it on these drives: with their environment, working in C:\TEMP.
// Standard error goes into output, as run_scripted does.
ChildResult run_quilldock(const TempDrives& drives, const std::string& input);

// The same with arguments after the program's name, and standard error kept apart in errors, as
// run_with_arguments does.
ChildResult run_quilldock_with_arguments(const TempDrives& drives, const std::vector<std::string>& arguments,
                                         const std::string& input = "");

}  // namespace tests
