// The console's files from a test's file services for as long as the test (or a fuzz target)
// wants: the other services stay those of the environment that was in place.
#pragma once

#include <cstdint>
#include <memory>

#include "console/channels.h"
#include "console/environment.h"
#include "dosfs/drives.h"
#include "dosfs/host_file_system.h"
#include "testing/environment_wrapper.h"
#include "testing/memory_host_files.h"
#include "testing/scratch_folder.h"

namespace console {

using test_support::MemoryFileService;

// Puts the file services under the channels for as long as it lives; what is still open at the
// end is closed, whatever that gives.
class UsingFiles {
 public:
  explicit UsingFiles(platform::FileSystem& files) : environment_(environment(), files) {}
  ~UsingFiles() { close_everything(); }
  UsingFiles(const UsingFiles&) = delete;
  UsingFiles& operator=(const UsingFiles&) = delete;

  static void close_everything() {
    for (int tries = 0; tries < 256; ++tries) {
      try {
        close_all();
        return;
      } catch (...) {
      }
    }
  }

 private:
  struct WithFiles final : console::EnvironmentWrapper {
    WithFiles(console::Environment& target, platform::FileSystem& files)
        : EnvironmentWrapper(target), given(files) {}
    platform::FileSystem& files() override { return given; }
    platform::FileSystem& given;
  };
  WithFiles environment_;
  UsingEnvironment using_{environment_};
};

// The DOS file services over drives in memory under the channels: C: on /c, the working
// directory, and D: on /d, both empty; a test arranges files and faults in `files` by host path
// ("C:\TEMP\A.TXT" is "/c/TEMP/A.TXT"). At the end the refusals are lifted so that whatever is
// still open closes.
class UsingMemoryFiles {
 public:
  UsingMemoryFiles() {
    files.make_folders("/c");
    files.make_folders("/d");
    files.working = "/c";
  }
  ~UsingMemoryFiles() {
    files.refusals.clear();
    files.room = UINT64_MAX;
    UsingFiles::close_everything();
  }
  UsingMemoryFiles(const UsingMemoryFiles&) = delete;
  UsingMemoryFiles& operator=(const UsingMemoryFiles&) = delete;

 private:
  test_support::MemoryHostFiles host_;  // first: the drives below look at the host through it

 public:
  test_support::MemoryFileService& files = host_.files;

 private:
  dosfs::Drives drives_{{{"QUILLDOCK_DRIVE_C", "/c"}, {"QUILLDOCK_DRIVE_D", "/d"}}};
  std::unique_ptr<platform::FileSystem> dos_files_ = dosfs::make_host_file_system(drives_);
  UsingFiles using_{*dos_files_};
};

// The host's own file services under the channels, with C: on a scratch folder and the working
// directory in its TEMP (C:\TEMP), for as long as it lives.
class UsingScratchDrive {
 public:
  UsingScratchDrive() = default;
  UsingScratchDrive(const UsingScratchDrive&) = delete;
  UsingScratchDrive& operator=(const UsingScratchDrive&) = delete;

  test_support::ScratchFolder scratch;

 private:
  dosfs::Drives drives_{{{"QUILLDOCK_DRIVE_C", scratch.path().string()}}};
  std::unique_ptr<platform::FileSystem> host_ = dosfs::make_host_file_system(drives_);
  test_support::WorkingIn working_{scratch.folder("temp")};
  UsingFiles using_{*host_};
};

}  // namespace console
