// The naming rules (dosfs/) over files in memory while the object lives: every look of the path
// walk, the name tables and the kept aliases goes to `files`.
#pragma once

#include "dosfs/host_files.h"
#include "testing/memory_file_service.h"

namespace test_support {

class MemoryHostFiles {
 public:
  MemoryHostFiles() { dosfs::use_host_files(&files); }
  ~MemoryHostFiles() { dosfs::use_host_files(nullptr); }
  MemoryHostFiles(const MemoryHostFiles&) = delete;
  MemoryHostFiles& operator=(const MemoryHostFiles&) = delete;

  MemoryFileService files;
};

}  // namespace test_support
