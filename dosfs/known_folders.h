// What this process knows of folders' names, one record a folder: its name table (dos_names.h)
// and its kind as a file area (area_kinds.h). Reading a large folder costs more than most uses of
// it, so a record is used again while it holds, by one rule (`known_folder`): the folder's stamp is
// the one recorded, and the record is settled. A record is settled when it was read while the
// folder's time was already old enough that no later change can share it (two changes in one clock
// tick may leave a folder one time), or when a copy of ours moved it on (`copied_over`).
//
// The two answers differ in one thing only, a copy of ours. The copy writes an upper-case 8.3
// name, or onto an entry that is there, so the area's kind stays true; the record takes the
// folder's new time and keeps the kind, while the table, which lacks the new entry, goes. That
// new time is trusted as the host gives a changed folder a fine-grained time once its time has
// been asked for (the multigrain timestamps of recent Linux kernels); where two changes in one tick
// share a time, a name put there from outside in the tick of a copy of ours is seen only at the
// area's next change. Any other change gives the folder a time of its own: both answers go.
//
// quilldock hands the settled kinds to each command and takes back what the command learnt
// (names_known.h), so that the areas of a review are read once, not once a file.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <utility>

#include "dosfs/area_kinds.h"
#include "platform/host_directory.h"

namespace dosfs {

class DosNameTable;

struct KnownFolder {
  platform::FolderStamp stamp;
  bool settled = false;
  std::shared_ptr<const DosNameTable> table;  // nullptr when not read at this stamp, or gone
  std::shared_ptr<const AreaKind> kind;       // nullptr when not read at this stamp
};

// The record of a folder as it is stamped now, while the record holds; nullptr else.
const KnownFolder* known_folder(const platform::FolderStamp& now);

// True when a read of a folder stamped so, begun at the host's time `read_start`, saw every
// change that the stamp stands for.
bool is_settled(const platform::FolderStamp& stamp, const timespec& read_start);

// Takes in an answer read of a folder stamped `stamp`. A settled record of that stamp is not
// replaced by an answer that is not settled. At most a few dozen tables are held: past that the
// tables go, and the kinds, which are small, stay.
void know_table(const platform::FolderStamp& stamp, bool settled, std::shared_ptr<const DosNameTable> table);
void know_kind(const platform::FolderStamp& stamp, bool settled, std::shared_ptr<const AreaKind> kind);

// After a change of ours in a folder (`folder` as stamped now): its table goes; after a copy of
// ours, the record moves on to the folder's new time with its kind.
void forget_table(const platform::FolderStamp& folder);
void copied_over(const platform::FolderStamp& now);

// Every record, by the folder's device and inode.
using FolderIdentity = std::pair<dev_t, ino_t>;
const std::map<FolderIdentity, KnownFolder>& known_folders();

}  // namespace dosfs
