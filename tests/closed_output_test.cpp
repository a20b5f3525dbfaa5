// Standard output that refuses bytes: a pipe whose reader has gone (`quilldock | head -c1` once
// head has its byte) is no full disk, and a command that did its work does not fail for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "tests/scripted_run.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

enum class Refusing { closed_pipe, read_only_descriptor };

struct Ended {
  int status;
  std::string errors;
};

// Runs the program with the given input and standard output refusing every byte: a pipe whose
// read end is closed, or a descriptor open for reading only. Standard error goes to a file.
Ended run_refused(Refusing refusing, const fs::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, const fs::path& working_directory,
                  const std::string& input) {
  test_support::ScratchFolder scratch;
  fs::path input_file = scratch.file("input", input);
  fs::path errors_file = scratch.file("errors");
  // Made before the fork: the copy of the test program only opens, moves and starts.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  };
  std::vector<char*> argv = pointers(words);
  std::vector<char*> envp = pointers(entries);
  test_support::ChildRun child("refused output of " + program.filename().string(), [&] {
    int output = -1;
    if (refusing == Refusing::closed_pipe) {
      int ends[2];
      if (pipe(ends) != 0) return 120;
      close(ends[0]);
      output = ends[1];
    } else {
      output = open(input_file.c_str(), O_RDONLY);
    }
    int in = open(input_file.c_str(), O_RDONLY);
    int errors = open(errors_file.c_str(), O_WRONLY | O_TRUNC);
    if (output < 0 || in < 0 || errors < 0 || chdir(working_directory.c_str()) != 0) return 121;
    dup2(in, 0);
    dup2(output, 1);
    dup2(errors, 2);
    execve(argv[0], argv.data(), envp.data());
    return 127;
  });
  int status = child.finish();
  return {status, read_file(errors_file)};
}

class RefusedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.write('C', "UPLOADS/NEW.TXT", "the upload\r\n");
    fs::create_directories(drives.path('D', "FILES"));
  }
  Ended interpreter(Refusing refusing, const std::string& line) {
    return run_refused(refusing, built_program("command"), {"/C", line}, drives.environment(),
                       drives.path('C', "TEMP"), "");
  }
  TempDrives drives;
};

TEST_F(RefusedOutput, ACopyIntoAPipeThatNobodyReadsIsMadeAndSucceedsWithoutAWord) {
  Ended ended = interpreter(Refusing::closed_pipe, "COPY C:\\UPLOADS\\NEW.TXT D:\\FILES");
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.errors, "");
  EXPECT_EQ(drives.read('D', "FILES/NEW.TXT"), "the upload\r\n");
}

TEST_F(RefusedOutput, AnOutputThatRefusesOtherwiseSaysHowAndFails) {
  Ended ended = interpreter(Refusing::read_only_descriptor, "TYPE C:\\UPLOADS\\NEW.TXT");
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.errors, "Write fault: Bad file descriptor\r\n");
}

// The run's work is done and its files are whole; only its transcript was cut. Its status is
// that of the run, 0, and no command says the disk is full.
TEST_F(RefusedOutput, AReviewIntoAPipeThatNobodyReadsCopiesAndWritesItsFiles) {
  Ended ended =
      run_refused(Refusing::closed_pipe, built_program("quilldock"), {}, drives.environment(),
                  drives.path('C', "TEMP"), replies({"C:\\UPLOADS", "y", "D:\\FILES", "3", "y", "5"}));
  EXPECT_EQ(ended.status, 0) << ended.errors;
  EXPECT_EQ(ended.errors, "");
  EXPECT_EQ(drives.read('D', "FILES/NEW.TXT"), "the upload\r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEW.TXT       D:\\FILES       3             5 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEW.TXT        5 \r\n");
}

}  // namespace
}  // namespace tests
