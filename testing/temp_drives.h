// Drives for whole-program runs: C: (holding TEMP) and D: on a temporary folder, removed at the end.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace test_support {

class TempDrives {
 public:
  TempDrives();
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // The host folder of a drive letter ('C' or 'D').
  std::filesystem::path root(char letter) const;
  // The host path of a path below a drive's root, written with '/' ("TEMP/WORKFILE.DAT").
  std::filesystem::path path(char letter, const std::string& below) const;

  void write(char letter, const std::string& below, const std::string& bytes) const;
  std::string read(char letter, const std::string& below) const;
  bool exists(char letter, const std::string& below) const;

  // The environment of a run: the drives, HOME and XDG_STATE_HOME inside the folder, PATH,
  // LC_ALL=C, no COMSPEC.
  std::map<std::string, std::string> environment() const;
  // The XDG_STATE_HOME of a run (it holds quilldock/journal/ once a run wrote its journal).
  std::filesystem::path state() const;

 private:
  std::filesystem::path top_;
};

}  // namespace test_support
