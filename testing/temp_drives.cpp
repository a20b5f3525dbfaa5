/*
 * Builds a throwaway folder tree that stands for the drives and the home folder of one run. The
 * constructor makes it under a unique name, the path functions all derive from that top folder,
 * environment() points a run's variables into it, and the destructor removes the whole tree.
 */
#include "testing/temp_drives.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

#include "testing/files.h"

namespace test_support {

namespace fs = std::filesystem;

TempDrives::TempDrives() {
  std::string pattern = (fs::temp_directory_path() / "quilldock-run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in place, so pattern holds the real name only from here on.
  top_ = pattern;
  fs::create_directories(top_ / "c" / "TEMP");
  fs::create_directories(top_ / "d");
  fs::create_directories(top_ / "home");
}

TempDrives::~TempDrives() {
  // Taking an error code keeps remove_all from throwing a filesystem error out of the destructor.
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

fs::path TempDrives::root(char letter) const {
  // Setting bit 0x20 makes an ASCII letter lower case, 'C' (0x43) to 'c' (0x63), to match the
  // folders that the constructor made.
  return top_ / std::string(1, static_cast<char>(letter | 0x20));
}

fs::path TempDrives::path(char letter, const std::string& below) const { return root(letter) / below; }

void TempDrives::write(char letter, const std::string& below, const std::string& bytes) const {
  write_file(path(letter, below), bytes);
}

std::string TempDrives::read(char letter, const std::string& below) const {
  return read_file(path(letter, below));
}

bool TempDrives::exists(char letter, const std::string& below) const {
  return fs::exists(path(letter, below));
}

fs::path TempDrives::state() const { return top_ / "state"; }

std::map<std::string, std::string> TempDrives::environment() const {
  std::map<std::string, std::string> env;
  env["QUILLDOCK_DRIVE_C"] = root('C').string();
  env["QUILLDOCK_DRIVE_D"] = root('D').string();
  env["HOME"] = (top_ / "home").string();
  // quilldock's run journal goes into the temporary folder too, never into the user's state folder.
  env["XDG_STATE_HOME"] = state().string();
  const char* path = std::getenv("PATH");
  // getenv gives null for an unset variable, which must not be made into a std::string.
  env["PATH"] = path ? path : "/usr/bin:/bin";
  env["LC_ALL"] = "C";
  return env;
}

}  // namespace test_support
