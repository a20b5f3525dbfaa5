// What a process knows of folders' names that a run holds from one command to the next, as report
// records (platform/command_report.h): the aliases that the run holds and could not keep
// (kept_dos_names.h) and the settled areas' kinds (known_folders.h). quilldock hands these records to
// each command and takes back the ones the command reports, with what it learnt, so that the areas
// of a review are read once, not once a file.
#pragma once

#include <vector>

#include "dosfs/area_kinds.h"
#include "platform/command_report.h"

namespace dosfs {

// An area's kind as a record: its device, inode, modification time (seconds, nanoseconds), "1"
// for upper-case 8.3 names only, else "0", then "1" when its lower names are known, and those. The aliases a
// run holds for a folder go as an "aliases" record: its device, its inode, then each host name and its alias.
platform::ReportRecord area_record(const platform::FolderStamp& stamp, const AreaKind& kind);

// The records of what this process knows; `take_names_known` takes them in, leaving the other
// kinds of record alone.
std::vector<platform::ReportRecord> names_known();
void take_names_known(const std::vector<platform::ReportRecord>& records);

}  // namespace dosfs
