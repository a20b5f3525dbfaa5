// Resolving a DOS path in an upload folder of 100,000 entries with long names: the first lookup
// reads the folder and makes its aliases, later ones use the kept name table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dosfs/dos_names.h"
#include "dosfs/drives.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int entries = 100'000;

struct UploadFolder {
  test_support::ScratchFolder scratch;
  std::filesystem::path uploads;
  std::string middle_dos_path;

  UploadFolder() : uploads(scratch.folder("uploads")) {
    char name[128];
    for (int i = 0; i < entries; ++i) {
      std::snprintf(name, sizeof name, "newgame-deluxe-edition-%06d-from-the-uploads-area.zip", i);
      int fd = ::open((uploads / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
    // The folder was filled well before the lookups, as an upload folder is.
    timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, uploads.c_str(), old_times, 0);
    auto table = dosfs::dos_name_table(uploads);
    middle_dos_path = "C:\\UPLOADS\\" + table->entries()[entries / 2].dos_name;
  }
};

UploadFolder& folder() {
  static UploadFolder made;
  return made;
}

dosfs::Drives drives_over(const UploadFolder& made) {
  return dosfs::Drives(dosfs::Drives::Environment{{"QUILLDOCK_DRIVE_C", made.scratch.path().string()}});
}

void BM_FirstLookup(benchmark::State& state) {
  UploadFolder& made = folder();
  dosfs::Drives drives = drives_over(made);
  for (auto _ : state) {
    dosfs::forget_dos_name_table(made.uploads);
    auto found = drives.resolve(made.middle_dos_path);
    if (found.status != dosfs::Resolve::found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMillisecond);

void BM_LaterLookup(benchmark::State& state) {
  UploadFolder& made = folder();
  dosfs::Drives drives = drives_over(made);
  drives.resolve(made.middle_dos_path);
  for (auto _ : state) {
    auto found = drives.resolve(made.middle_dos_path);
    if (found.status != dosfs::Resolve::found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LaterLookup)->Unit(benchmark::kMicrosecond);

// A name that is not there, as before creating a file: one more host call than a found one.
void BM_LaterLookupOfAMissingName(benchmark::State& state) {
  UploadFolder& made = folder();
  dosfs::Drives drives = drives_over(made);
  drives.resolve(made.middle_dos_path);
  for (auto _ : state) {
    auto found = drives.resolve("C:\\UPLOADS\\WORKFILE.DAT");
    if (found.status != dosfs::Resolve::missing_leaf) state.SkipWithError("not missing");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LaterLookupOfAMissingName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
