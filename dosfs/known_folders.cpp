#include "dosfs/known_folders.h"

#include <algorithm>

namespace dosfs {

using platform::FolderStamp;

namespace {

std::map<FolderIdentity, KnownFolder> records;
constexpr std::size_t most_tables = 32;

FolderIdentity identity_of(const FolderStamp& stamp) { return {stamp.device, stamp.inode}; }

// The record that an answer read of a folder stamped so goes into, made anew unless the folder's
// record is of that stamp and as settled; nullptr when a settled record would give way to an
// answer that is not (the answer then serves only the one who read it).
KnownFolder* record_for(const FolderStamp& stamp, bool settled) {
  KnownFolder& record = records[identity_of(stamp)];
  const bool same_stamp = record.stamp == stamp;
  if (same_stamp && record.settled && !settled) return nullptr;
  if (!same_stamp || record.settled != settled) record = KnownFolder{stamp, settled, nullptr, nullptr};
  return &record;
}

}  // namespace

const KnownFolder* known_folder(const FolderStamp& now) {
  auto found = records.find(identity_of(now));
  if (found == records.end() || !found->second.settled || !(found->second.stamp == now)) return nullptr;
  return &found->second;
}

bool is_settled(const FolderStamp& stamp, const timespec& read_start) {
  // A change in the same clock tick as the one before the read would leave the time unchanged:
  // only a time well before the read proves that the read saw every change.
  constexpr time_t margin_seconds = 2;
  return stamp.modified.tv_sec + margin_seconds < read_start.tv_sec;
}

void know_table(const FolderStamp& stamp, bool settled, std::shared_ptr<const DosNameTable> table) {
  auto holds_table = [](const auto& record) { return record.second.table != nullptr; };
  if (static_cast<std::size_t>(std::count_if(records.begin(), records.end(), holds_table)) >= most_tables)
    for (auto& [identity, record] : records) record.table.reset();
  if (KnownFolder* record = record_for(stamp, settled)) record->table = std::move(table);
}

void know_kind(const FolderStamp& stamp, bool settled, std::shared_ptr<const AreaKind> kind) {
  if (KnownFolder* record = record_for(stamp, settled)) record->kind = std::move(kind);
}

void forget_table(const FolderStamp& folder) {
  if (auto found = records.find(identity_of(folder)); found != records.end()) found->second.table.reset();
}

void copied_over(const FolderStamp& now) {
  auto found = records.find(identity_of(now));
  if (found == records.end() || !found->second.kind) return;
  found->second = KnownFolder{now, true, nullptr, std::move(found->second.kind)};
}

const std::map<FolderIdentity, KnownFolder>& known_folders() { return records; }

}  // namespace dosfs
