// Where COPY puts a copy: the one rule that the interpreter copies by and that quilldock's journal
// records before the copy is made, so that the two never differ.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/drives.h"

namespace platform {

struct CopyDestination {
  // DOS's message when COPY refuses the destination ("Path not found", "Access denied"), else "".
  std::string refusal;
  std::filesystem::path target;  // the host path that the copy is written to
  std::string dos_name;          // the copy's DOS name; "" for a new file named as typed
  bool renamed = false;          // dos_name is a plain name made for it, not the source's own
};

// For a copy of the host file `source` to `destination`, resolved from the name as typed
// (`typed`, "" for the current directory): into a folder under the source's DOS name, onto the
// entry that already holds that name there, else onto the file named. `typed` ending in a
// separator names a folder, which must be one. A file that holds the DOS name only as an alias
// is never replaced: the name stands for whichever long name holds it.
//
// A copy never writes a host name that another entry of the folder holds as its DOS name, ours or
// the board's emulator's, which gives long host names "~" aliases of its own in the order the
// host lists the folder, and re-aliases a real "NEWGAM~1.ZIP" when long names of its stem stand
// beside it. So a source whose DOS name has a "~", going into a folder that holds any host name
// other than an upper-case 8.3 name, is copied under a plain 8.3 name without "~" (`renamed`):
// the first letters and digits of its host name, its extension, and a number at the end where
// needed to be free, case-blind, in the folder. COPY refuses when none can be made. In a folder
// of upper-case 8.3 names only, no entry has an alias, and the name is written as it stands.
//
// `remembered`, for a program that asks before each copy it starts: what it knows of the folders.
class FolderNameKinds;
CopyDestination copy_destination(const std::filesystem::path& source, const Resolution& destination,
                                 std::string_view typed, FolderNameKinds* remembered = nullptr);

// Whether each folder holds upper-case 8.3 names only, as a long-running program learns it, as of
// the folder's modification time then: reading a large folder for every copy would cost more than
// the copy. The program's own copies never change the answer (each writes an upper-case 8.3 name),
// so after one it takes the folder's new time; a change from outside gives the folder a time of
// its own, and the folder is read anew. Only the journal's forecast of a copy rests on it: COPY
// reads the folder itself.
class FolderNameKinds {
 public:
  bool only_upper_short_names(int folder_fd);
  void copied_into(const std::filesystem::path& folder);

 private:
  struct Known {
    dev_t device;
    ino_t inode;
    timespec modified;
    bool only_upper;
  };
  std::vector<Known> known_;
};

}  // namespace platform
