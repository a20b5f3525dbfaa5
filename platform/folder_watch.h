// Which 8.3 spellings a host folder holds, known without a look at the folder for each name: the
// short names of a folder are counted once, and the host's change notices (inotify) keep the
// counts true while entries come and go, from this process or any other.
#pragma once

#include <sys/stat.h>

#include <string_view>

namespace platform {

// Turns the counting on for this process, for a program that asks about the same folders for
// every file it takes in. Without it every answer is `maybe`: a process that asks once (a
// command) would pay a whole folder's reading for one name.
void watch_folders();

enum class Spelling { absent, maybe };

// Whether an entry of the folder open as `folder_fd` (`folder` is its status) may be spelt as
// `upper_name` (an 8.3 name in upper case) in some case. `absent` only when the folder has been
// counted and watched since, on a file system whose every change the host reports (a local one:
// a network share may change on another machine unseen), and no entry is counted under the name;
// each answer first takes in every change reported so far. A folder is counted the second time
// it is asked about, so that one asked about once costs nothing more.
Spelling spelling_in_folder(int folder_fd, const struct stat& folder, std::string_view upper_name);

}  // namespace platform
