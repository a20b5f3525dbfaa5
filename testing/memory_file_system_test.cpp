#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "dosfs/host_file_system.h"
#include "testing/scratch_folder.h"

namespace test_support {
namespace {

// The fake finds files as the host's file services do, so that a test on memory files shows what
// a run on a disk would do.
TEST(MemoryFileSystem, FindsFilesAsTheHostDoes) {
  ScratchFolder scratch;
  dosfs::Drives drives({{"QUILLDOCK_DRIVE_C", scratch.path().string()}});
  std::unique_ptr<platform::FileSystem> host = dosfs::make_host_file_system(drives);
  MemoryFileSystem memory;
  memory.folders.insert("C:\\TEMP");
  memory.folders.insert("C:\\TEMP\\SUB");
  memory.folders.insert("C:\\TEMP\\DIR.DIZ");
  for (const char* file : {"TEMP/A.DIZ", "TEMP/B.DIZ", "TEMP/B.TXT", "TEMP/NOEXT", "TEMP/SUB/C.DIZ"}) {
    scratch.file(file, "x");
    std::string dos = std::string("C:\\") + file;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    memory.files[dos] = "x";
  }
  scratch.folder("TEMP/DIR.DIZ");

  // What the host finds, so that the comparison below is not of two empty answers.
  EXPECT_EQ(host->find_files("C:\\TEMP\\*.DIZ").value,
            (std::vector<std::string>{"C:\\TEMP\\A.DIZ", "C:\\TEMP\\B.DIZ"}));
  for (const char* pattern : {"C:\\TEMP\\*.DIZ", "C:\\TEMP\\*.*", "C:\\TEMP\\*", "C:\\TEMP\\?.TXT",
                              "C:\\TEMP\\NONE.*", "C:\\MISSING\\*.*", "C:\\TEMP\\SUB\\*.DIZ", "C:\\*.*"}) {
    platform::Result<std::vector<std::string>> on_disk = host->find_files(pattern);
    platform::Result<std::vector<std::string>> in_memory = memory.find_files(pattern);
    EXPECT_EQ(in_memory.value, on_disk.value) << pattern;
    EXPECT_EQ(in_memory.status.refusal(), on_disk.status.refusal()) << pattern;
  }
}

}  // namespace
}  // namespace test_support
