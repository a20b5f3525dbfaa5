// Every place that writes, meeting a full disk, a read-only file or folder and a missing folder:
// the error the run ends with (its failure report and exit status), and what each file holds
// afterwards: exactly what reached it before the fault, never a half-made copy or a harmed source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/background_run.h"
#include "tests/file_lines.h"
#include "tests/scripted_run.h"
#include "tests/small_disk.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// A tmpfs page: the smallest disk there is, and what it holds when full.
constexpr std::size_t page = 4096;

bool is_prefix(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0;
}

// The drives of one run, with what a row needs to set its fault up.
class FaultDrive {
 public:
  TempDrives drives;
  std::unique_ptr<SmallDisk> disk;
  std::map<std::string, std::string> extra_environment;

  fs::path temp() const { return drives.path('C', "TEMP"); }

  // F000.TXT, F001.TXT ... in C:\UPLOADS; their names in listing order.
  std::vector<std::string> add_uploads(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.TXT", i);
      drives.write('C', std::string("UPLOADS/") + name, std::string("upload ") + name + "\r\n");
      names.push_back(name);
    }
    return names;
  }

  // The file below C: lives on the small disk from here on (a link to it there), holding `bytes`.
  void put_on_small_disk(const std::string& below, const std::string& bytes) {
    fs::path on_disk = disk->folder() / fs::path(below).filename();
    write_file(on_disk, bytes);
    fs::create_symlink(on_disk, drives.path('C', below));
  }
  std::string read_small_disk(const std::string& below) const {
    return read_file(disk->folder() / fs::path(below).filename());
  }

  // Read-only for the rows that make permission bits count.
  void make_read_only(const fs::path& path) const {
    fs::permissions(path, fs::is_directory(path) ? fs::perms(0555) : fs::perms(0444));
  }
  void make_writable_file(const std::string& below, const std::string& bytes) const {
    drives.write('C', below, bytes);
    fs::permissions(drives.path('C', below), fs::perms(0666));
  }

  // A command interpreter that runs ours, then takes C:\TEMP away once it has run a command
  // that mentions `trigger`, as a cleanup job running beside the sysop might.
  void remove_temp_after(const std::string& trigger) {
    fs::path script = drives.path('C', "GONE.SH");
    write_file(script, "#!/bin/sh\n\"" + built_program("command").string() + "\" \"$@\"\nstatus=$?\n" +
                           "case \"$2\" in *" + trigger + "*) mv \"" + temp().string() + "\" \"" +
                           temp().string() + ".GONE\";; esac\nexit $status\n");
    fs::permissions(script, fs::perms(0755));
    extra_environment["COMSPEC"] = script.string();
  }
};

struct FaultRow {
  const char* name;
  const char* program;                             // "quilldock" or "tollsum"
  bool unprivileged;                               // run without root's overrides of permission bits
  std::size_t disk_bytes;                          // a small disk of this size for the row, or 0
  std::function<std::string(FaultDrive&)> set_up;  // makes the fault; gives the replies
  int status;
  const char* message;  // the failure report's message, or "" for a run that reports none
  std::function<void(FaultDrive&, const std::string& transcript)> check;
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

// Two uploads: the first added without a cost, the second added with the cost 5.
std::string two_turns_second_costed(FaultDrive& run) {
  run.add_uploads(2);
  fs::create_directories(run.drives.path('D', "IN"));
  fs::permissions(run.drives.path('D', "IN"), fs::perms(0777));  // the permission rows copy into it
  return replies({"C:\\UPLOADS", "y", "D:\\IN", "1", "n", "y", "D:\\IN", "2", "y", "5"});
}

const std::string first_turn_line = work_line("F000.TXT", "D:\\IN", 1, 0);

// One upload, A.TXT of 10,000 bytes, added to the destination given.
std::string copy_to(FaultDrive& run, const std::string& destination) {
  run.drives.write('C', "UPLOADS/A.TXT", std::string(10000, 'a'));
  return replies({"C:\\UPLOADS", "y", destination, "1", "n"});
}

void expect_source_intact(FaultDrive& run) {
  EXPECT_EQ(run.drives.read('C', "UPLOADS/A.TXT"), std::string(10000, 'a'));
}

// A copy that did not happen is said so, and the work file does not name it.
void expect_not_copied(FaultDrive& run, const std::string& transcript) {
  EXPECT_NE(transcript.find("File not copied: no work-file line\r\n"), std::string::npos) << transcript;
  EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), "");
}

void expect_no_copy_left_in(const fs::path& folder, const std::vector<std::string>& allowed) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << "left behind: " << name;
  }
}

std::string many_work_lines(int count) {
  std::string work;
  for (int i = 0; i < count; ++i)
    work += work_line("F" + std::to_string(1000 + i) + ".ZIP", "D:\\IN", 3, i % 50);
  return work;
}

std::string cost_lines_of(int count) {
  std::string costs;
  for (int i = 0; i < count; ++i) costs += cost_line("F" + std::to_string(1000 + i) + ".ZIP", i % 50);
  return costs;
}

// Earlier cost-file lines that fill a page exactly.
std::string page_of_cost_lines() {
  std::string lines;
  while (lines.size() + 40 < page) lines += cost_line("OLD.ZIP", 1);
  std::string last = zone_padded("LAST.ZIP") + " 1";
  last += std::string(page - lines.size() - last.size() - 3, ' ') + " \r\n";
  return lines + last;
}

const std::vector<FaultRow>& rows() {
  static const std::vector<FaultRow> table = {
      // --- The file list, C:\TEMP\FILES.BBS (written on channel 2 by the scan).
      {"FileListDiskFull", "quilldock", false, page,
       [](FaultDrive& run) {
         run.add_uploads(500);  // 5,004 bytes of list for a page of disk
         run.put_on_small_disk("TEMP/FILES.BBS", "");
         return replies({"C:\\UPLOADS"});
       },
       61, "Disk full",
       [](FaultDrive& run, const std::string&) {
         std::string whole = "\r\n\r\n";
         for (int i = 0; i < 500; ++i)
           whole += "F" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + ".TXT\r\n";
         std::string kept = run.read_small_disk("FILES.BBS");
         EXPECT_EQ(kept.size(), page) << "every byte that fitted is kept";
         EXPECT_TRUE(is_prefix(kept, whole));
       }},
      {"FileListReadOnlyFile", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.drives.write('C', "TEMP/FILES.BBS", "old list\r\n");
         run.make_read_only(run.drives.path('C', "TEMP/FILES.BBS"));
         return replies({"C:\\UPLOADS"});
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_EQ(run.drives.read('C', "TEMP/FILES.BBS"), "old list\r\n");
       }},
      {"FileListReadOnlyFolder", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.make_writable_file("TEMP/FILELIST.BBS", "");
         run.make_read_only(run.temp());
         return replies({"C:\\UPLOADS"});
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_FALSE(run.drives.exists('C', "TEMP/FILES.BBS"));
         EXPECT_NE(run.drives.read('C', "TEMP/FILELIST.BBS").find("F001     TXT"), std::string::npos);
       }},

      // --- The work file, C:\TEMP\WORKFILE.DAT.
      {"WorkFileDiskFull", "quilldock", false, page,
       [](FaultDrive& run) {
         run.add_uploads(100);  // 100 lines of 47 bytes for a page of disk
         run.put_on_small_disk("TEMP/WORKFILE.DAT", "");
         std::vector<std::string> lines = {"C:\\UPLOADS"};
         for (int i = 0; i < 100; ++i) lines.insert(lines.end(), {"y", "D:\\", "1", "n"});
         return replies(lines);
       },
       61, "Disk full",
       [](FaultDrive& run, const std::string&) {
         std::string whole;
         for (int i = 0; i < 100; ++i)
           whole +=
               work_line("F" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".TXT", "D:\\", 1, 0);
         std::string kept = run.read_small_disk("WORKFILE.DAT");
         EXPECT_EQ(kept.size(), page) << "every byte that fitted is kept";
         EXPECT_TRUE(is_prefix(kept, whole));
       }},
      {"WorkFileReadOnlyFile", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.drives.write('C', "TEMP/WORKFILE.DAT", "old work\r\n");
         run.make_read_only(run.drives.path('C', "TEMP/WORKFILE.DAT"));
         return replies({"C:\\UPLOADS"});
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), "old work\r\n");
         EXPECT_EQ(run.drives.read('C', "TEMP/FILES.BBS"), "\r\n\r\nF000.TXT\r\nF001.TXT\r\n");
       }},
      {"WorkFileReadOnlyFolder", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.make_writable_file("TEMP/FILELIST.BBS", "");
         run.make_writable_file("TEMP/FILES.BBS", "");
         run.make_read_only(run.temp());
         return replies({"C:\\UPLOADS"});
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_FALSE(run.drives.exists('C', "TEMP/WORKFILE.DAT"));
       }},

      // --- The cost file, appended to as C:\temp\costfile.dat after each cost.
      {"CostFileDiskFull", "quilldock", false, page,
       [](FaultDrive& run) {
         std::string input = two_turns_second_costed(run);
         run.put_on_small_disk("TEMP/COSTFILE.DAT", page_of_cost_lines());
         return input;
       },
       61, "Disk full",
       [](FaultDrive& run, const std::string&) {
         EXPECT_EQ(run.read_small_disk("COSTFILE.DAT"), page_of_cost_lines());
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), first_turn_line);
       }},
      {"CostFileReadOnlyFile", "quilldock", true, 0,
       [](FaultDrive& run) {
         std::string input = two_turns_second_costed(run);
         run.drives.write('C', "TEMP/COSTFILE.DAT", cost_line("OLD.ZIP", 1));
         run.make_read_only(run.drives.path('C', "TEMP/COSTFILE.DAT"));
         return input;
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_EQ(run.drives.read('C', "TEMP/COSTFILE.DAT"), cost_line("OLD.ZIP", 1));
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), first_turn_line);
       }},
      {"CostFileReadOnlyFolder", "quilldock", true, 0,
       [](FaultDrive& run) {
         std::string input = two_turns_second_costed(run);
         run.make_writable_file("TEMP/FILELIST.BBS", "");
         run.make_writable_file("TEMP/FILES.BBS", "");
         run.make_writable_file("TEMP/WORKFILE.DAT", "");
         run.make_read_only(run.temp());
         return input;
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_FALSE(run.drives.exists('C', "TEMP/COSTFILE.DAT"));
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), first_turn_line);
       }},
      {"CostFileFolderMissing", "quilldock", false, 0,
       [](FaultDrive& run) {
         std::string input = two_turns_second_costed(run);
         run.remove_temp_after("F001.TXT");  // gone once the second file is copied
         return input;
       },
       76, "Path not found",
       [](FaultDrive& run, const std::string&) {
         EXPECT_FALSE(fs::exists(run.temp()));
         // The open files went with the folder; the end of the run still closed them there.
         EXPECT_EQ(read_file(run.temp().string() + ".GONE/WORKFILE.DAT"), first_turn_line);
         EXPECT_FALSE(fs::exists(run.temp().string() + ".GONE/COSTFILE.DAT"));
       }},

      // --- tollsum's cost file, C:\TEMP\COSTFILE.DAT, written anew.
      {"TollsumCostFileDiskFull", "tollsum", false, page,
       [](FaultDrive& run) {
         run.drives.write('C', "TEMP/WORKFILE.DAT", many_work_lines(300));  // 5,100 bytes of costs
         run.put_on_small_disk("TEMP/COSTFILE.DAT", "old costs\r\n");
         return std::string();
       },
       61, "Disk full",
       [](FaultDrive& run, const std::string&) {
         std::string kept = run.read_small_disk("COSTFILE.DAT");
         EXPECT_EQ(kept.size(), page) << "every byte that fitted is kept";
         EXPECT_TRUE(is_prefix(kept, cost_lines_of(300)));
       }},
      {"TollsumCostFileReadOnlyFile", "tollsum", true, 0,
       [](FaultDrive& run) {
         run.drives.write('C', "TEMP/WORKFILE.DAT", many_work_lines(3));
         run.drives.write('C', "TEMP/COSTFILE.DAT", "old costs\r\n");
         run.make_read_only(run.drives.path('C', "TEMP/COSTFILE.DAT"));
         return std::string();
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_EQ(run.drives.read('C', "TEMP/COSTFILE.DAT"), "old costs\r\n");
       }},
      {"TollsumCostFileReadOnlyFolder", "tollsum", true, 0,
       [](FaultDrive& run) {
         run.drives.write('C', "TEMP/WORKFILE.DAT", many_work_lines(3));
         run.make_read_only(run.temp());
         return std::string();
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         EXPECT_FALSE(run.drives.exists('C', "TEMP/COSTFILE.DAT"));
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), many_work_lines(3));
       }},
      {"TollsumFolderMissing", "tollsum", false, 0,
       [](FaultDrive& run) {
         fs::remove_all(run.temp());
         return std::string();
       },
       76, "Path not found",
       [](FaultDrive& run, const std::string&) { EXPECT_FALSE(fs::exists(run.temp())); }},

      // --- The interpreter's redirection: DIR ... > C:\TEMP\FILELIST.BBS. The last run's listing
      // is emptied first, and the interpreter leaves no cut listing, so a listing that DIR could
      // not write is missing or empty: never an old or a cut one read as new.
      {"RedirectionDiskFull", "quilldock", false, 3 * page,
       [](FaultDrive& run) {
         run.add_uploads(300);  // a listing of some 12,000 bytes for the one page left
         fs::remove_all(run.temp());
         fs::create_directory_symlink(run.disk->folder(), run.temp());
         run.drives.write('C', "TEMP/FILES.BBS", "old list\r\n");
         run.drives.write('C', "TEMP/WORKFILE.DAT", "old work\r\n");
         return replies({"C:\\UPLOADS"}) + replies(std::vector<std::string>(300, "n"));
       },
       53, "File not found",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("Insufficient disk space"), std::string::npos)
             << "the interpreter says so";
         EXPECT_FALSE(run.drives.exists('C', "TEMP/FILELIST.BBS"));
         EXPECT_EQ(run.drives.read('C', "TEMP/FILES.BBS"), "old list\r\n");
         EXPECT_EQ(run.drives.read('C', "TEMP/WORKFILE.DAT"), "old work\r\n");
       }},
      {"RedirectionReadOnlyFile", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.drives.write('C', "TEMP/FILELIST.BBS", "OLD      ZIP\r\n");
         run.make_read_only(run.drives.path('C', "TEMP/FILELIST.BBS"));
         return replies({"C:\\UPLOADS", "n", "n"});
       },
       75, "Path/File access error",
       [](FaultDrive& run, const std::string&) {
         // The last run's listing cannot be emptied, so no DIR is run and nothing is written.
         EXPECT_EQ(run.drives.read('C', "TEMP/FILELIST.BBS"), "OLD      ZIP\r\n");
         EXPECT_FALSE(run.drives.exists('C', "TEMP/FILES.BBS"));
         EXPECT_FALSE(run.drives.exists('C', "TEMP/WORKFILE.DAT"));
       }},
      {"RedirectionReadOnlyFolder", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         run.make_read_only(run.temp());
         return replies({"C:\\UPLOADS"});
       },
       53, "File not found",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("File creation error"), std::string::npos) << transcript;
         EXPECT_FALSE(run.drives.exists('C', "TEMP/FILELIST.BBS"));
       }},
      {"RedirectionFolderMissing", "quilldock", false, 0,
       [](FaultDrive& run) {
         run.add_uploads(2);
         fs::remove_all(run.temp());
         return replies({"C:\\UPLOADS"});
       },
       76, "Path not found",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("File creation error"), std::string::npos) << transcript;
         EXPECT_FALSE(fs::exists(run.temp()));
       }},

      // --- COPY's destination: the run goes on and ends normally, the copy is whole or absent,
      // the source is never harmed, and a copy that is not there gets no work-file line.
      {"CopyDiskFull", "quilldock", false, 2 * page,
       [](FaultDrive& run) {
         fs::create_directory_symlink(run.disk->folder(), run.drives.path('D', "FULL"));
         write_file(run.disk->folder() / "A.TXT", "the copy of an earlier day\r\n");
         return copy_to(run, "D:\\FULL");
       },
       0, "",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("Insufficient disk space"), std::string::npos) << transcript;
         EXPECT_EQ(read_file(run.disk->folder() / "A.TXT"), "the copy of an earlier day\r\n");
         expect_no_copy_left_in(run.disk->folder(), {"A.TXT"});
         expect_source_intact(run);
         expect_not_copied(run, transcript);
       }},
      {"CopyReadOnlyFile", "quilldock", true, 0,
       [](FaultDrive& run) {
         run.drives.write('D', "A.TXT", "kept\r\n");
         run.make_read_only(run.drives.path('D', "A.TXT"));
         return copy_to(run, "D:\\");
       },
       0, "",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("Access denied"), std::string::npos) << transcript;
         EXPECT_EQ(run.drives.read('D', "A.TXT"), "kept\r\n");
         expect_no_copy_left_in(run.drives.root('D'), {"A.TXT"});
         expect_source_intact(run);
         expect_not_copied(run, transcript);
       }},
      {"CopyReadOnlyFolder", "quilldock", true, 0,
       [](FaultDrive& run) {
         fs::create_directories(run.drives.path('D', "LOCKED"));
         run.make_read_only(run.drives.path('D', "LOCKED"));
         return copy_to(run, "D:\\LOCKED");
       },
       0, "",
       [](FaultDrive& run, const std::string& transcript) {
         EXPECT_NE(transcript.find("Access denied"), std::string::npos) << transcript;
         expect_no_copy_left_in(run.drives.path('D', "LOCKED"), {});
         expect_source_intact(run);
         expect_not_copied(run, transcript);
       }},
      {"CopyFolderMissing", "quilldock", false, 0,
       [](FaultDrive& run) { return copy_to(run, "D:\\NOWHERE\\SUB"); }, 0, "",
       [](FaultDrive& run, const std::string& transcript) {
         // No COPY is run into a folder that is not there.
         EXPECT_EQ(transcript.find("Path not found"), std::string::npos) << transcript;
         EXPECT_FALSE(run.drives.exists('D', "NOWHERE"));
         expect_source_intact(run);
         expect_not_copied(run, transcript);
       }},
  };
  return table;
}

class WriteFault : public ::testing::TestWithParam<FaultRow> {};

TEST_P(WriteFault, EndsWithItsErrorAndKeepsWhatWasWritten) {
  const FaultRow& row = GetParam();
  FaultDrive run;
  if (row.disk_bytes > 0) {
    run.disk = std::make_unique<SmallDisk>(row.disk_bytes);
    if (!run.disk->mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  }
  if (row.unprivileged) {
    // Every folder writable by its bits; the row then takes away what it needs.
    fs::path top = run.drives.root('C').parent_path();
    fs::permissions(top, fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(top))
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0777));
  }
  std::string input = row.set_up(run);

  auto environment = run.drives.environment();
  for (const auto& [name, value] : run.extra_environment) environment[name] = value;
  BackgroundOptions options;
  options.permission_bits_count = row.unprivileged;
  BackgroundRun program(built_program(row.program), input, environment, run.drives.root('C'), options);
  std::optional<int> status = program.wait_for_exit(30s);
  std::string transcript = program.output();
  ASSERT_TRUE(status.has_value()) << "still running\n" << transcript;
  EXPECT_EQ(*status, row.status) << transcript;

  const std::string module = std::string(row.program) == "tollsum" ? "TOLLSUM " : "TANGENT7";
  if (*row.message) {
    std::regex report("\r\n" + std::string(row.message) + " in module " + module +
                      " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(transcript, found, report)) << transcript;
    EXPECT_EQ(transcript.find(" in module "), transcript.rfind(" in module ")) << "one report only\n"
                                                                               << transcript;
  } else {
    EXPECT_EQ(transcript.find(" in module "), std::string::npos) << transcript;
  }
  row.check(run, transcript);
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceThatWrites, WriteFault, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tests
