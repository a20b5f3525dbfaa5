// A file system of a few kilobytes (a tmpfs mounted on a fresh folder), for runs that meet a full
// disk; unmounted and removed at the end. Mounting needs root: where it is refused, mounted() is
// false and the test skips.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tests {

class SmallDisk {
 public:
  // The size is rounded up to whole pages (4,096 bytes) by the kernel.
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace tests
