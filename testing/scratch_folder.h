// A temporary folder for tests on real files: made under /tmp, removed with everything in it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace test_support {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = "/tmp/qd-drives-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A file below the folder with the given bytes, its folders made as needed.
  std::filesystem::path file(const std::string& relative, const std::string& bytes = "") const {
    std::filesystem::path where = path_ / relative;
    std::filesystem::create_directories(where.parent_path());
    std::ofstream(where, std::ios::binary) << bytes;
    return where;
  }
  std::filesystem::path folder(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

// Works in another directory for as long as it lives.
class WorkingIn {
 public:
  explicit WorkingIn(const std::filesystem::path& directory) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingIn() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  WorkingIn(const WorkingIn&) = delete;
  WorkingIn& operator=(const WorkingIn&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace test_support
