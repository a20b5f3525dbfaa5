#include "tests/small_disk.h"

#include <stdlib.h>
#include <sys/mount.h>

#include <stdexcept>
#include <string>

namespace tests {

namespace fs = std::filesystem;

SmallDisk::SmallDisk(std::size_t bytes) {
  std::string pattern = (fs::temp_directory_path() / "quilldock-small-disk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // Open to every user, so that runs as an unprivileged user can write there too.
  std::string options = "size=" + std::to_string(bytes) + ",mode=1777";
  mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  std::error_code ignored;
  if (mounted_) {
    fs::remove(folder_, ignored);
  } else {
    fs::remove_all(folder_, ignored);
  }
}

}  // namespace tests
