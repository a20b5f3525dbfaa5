// Drives C: (/c) and D: (/d) in memory under everything a run in this process reaches: the naming
// rules, the console's DOS file services and the environment's file service, so that a review, its
// journal and undo run on files a test sets and compares byte for byte.
#pragma once

#include "testing/fake_environment.h"
#include "testing/memory_host_files.h"

namespace test_support {

class MemoryDrives {
 public:
  explicit MemoryDrives(FakeEnvironment& environment) {
    environment.drive_map =
        dosfs::Drives({{"QUILLDOCK_DRIVE_C", "/c"}, {"QUILLDOCK_DRIVE_D", "/d"}, {"QUILLDOCK_DRIVE_Z", ""}});
    environment.file_system = environment.dos_files.get();
    environment.file_service_in_use = &files();
  }

  MemoryFileService& files() { return host_.files; }

 private:
  MemoryHostFiles host_;
};

}  // namespace test_support
