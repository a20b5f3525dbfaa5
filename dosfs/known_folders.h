// What this process knows of folders' names, one record a folder: its name table (dos_names.h)
// and its kind as a file area (area_kinds.h), so that a large folder is not read for every use.
// One rule tells when a record still holds (`known_folder`): the folder's stamp is the one
// recorded, and the record is settled, that is, it was read when the folder's time was already old
// enough that no later change can share it (two changes in one clock tick may leave one time), or
// a copy of ours moved it on. That copy is where the two answers differ: it writes an upper-case
// 8.3 name, or onto an entry that is there, so the kind holds at the folder's new time while the
// table, which lacks the new entry, goes (`copied_over`). The new time is trusted as the host gives
// a changed folder a fine-grained time once its time was asked for (the multigrain timestamps of
// recent Linux kernels); where two changes in one tick share a time, a name put in an area from
// outside in the tick of a copy of ours is seen only at the area's next change. Any other change
// gives the folder a time of its own, and both answers go. quilldock hands the settled kinds to
// each command and takes back what it learnt (names_known.h): a review reads each area once.
#pragma once

#include <cstdint>

#include <map>
#include <memory>
#include <utility>

#include "dosfs/area_kinds.h"
#include "platform/file_service.h"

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

// Takes in an answer read of a folder stamped `stamp`; one that is not settled leaves a settled
// record of that stamp as it is. Past a few dozen tables the tables go; the kinds, small, stay.
void know_table(const platform::FolderStamp& stamp, bool settled, std::shared_ptr<const DosNameTable> table);
void know_kind(const platform::FolderStamp& stamp, bool settled, std::shared_ptr<const AreaKind> kind);

// After a change of ours in a folder (`folder` as stamped now): its table goes; after a copy of
// ours, the record moves on to the folder's new time with its kind.
void forget_table(const platform::FolderStamp& folder);
void copied_over(const platform::FolderStamp& now);

// Every record, by the folder's device and inode.
using FolderIdentity = std::pair<std::uint64_t, std::uint64_t>;
const std::map<FolderIdentity, KnownFolder>& known_folders();

}  // namespace dosfs
