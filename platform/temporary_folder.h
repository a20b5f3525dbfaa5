// A folder of a command's own for the files it makes (the ARJ view's extraction): made new, for
// this user alone, and removed with everything in it when the object ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class TemporaryFolder {
 public:
  // The first of STEM.000 to STEM.999 that can be made new in `parent`, so that its name is an
  // 8.3 name that DOS spells as it stands. One that exists is never taken, since it may be the
  // user's own. Nothing when none can be made (the parent refuses, is full or is missing).
  static std::optional<TemporaryFolder> make_in(const std::filesystem::path& parent, const std::string& stem);

  TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace platform
