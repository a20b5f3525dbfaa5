#include "dosfs/names_known.h"

#include <algorithm>
#include <string_view>

#include "dosfs/kept_dos_names.h"
#include "dosfs/known_folders.h"

namespace dosfs {

namespace {

using platform::field_number;
using platform::ReportRecord;

ReportRecord aliases_record(const FolderAliases& folder) {
  ReportRecord record{"aliases", {std::to_string(folder.device), std::to_string(folder.inode)}};
  for (const auto& [host, alias] : folder.aliases) {
    record.fields.push_back(host);
    record.fields.push_back(alias);
  }
  return record;
}

std::optional<FolderAliases> folder_aliases_of(const ReportRecord& record) {
  if (record.kind != "aliases" || record.fields.size() < 2 || record.fields.size() % 2 != 0)
    return std::nullopt;
  FolderAliases folder;
  if (!field_number(record.fields[0], folder.device) || !field_number(record.fields[1], folder.inode))
    return std::nullopt;
  for (std::size_t i = 2; i < record.fields.size(); i += 2)
    folder.aliases.emplace(record.fields[i], record.fields[i + 1]);
  return folder;
}

// An "area" record's folder stamp and kind.
std::optional<std::pair<platform::FolderStamp, AreaKind>> area_kind_of(const ReportRecord& record) {
  if (record.kind != "area" || record.fields.size() < 5) return std::nullopt;
  platform::FolderStamp stamp;
  AreaKind kind;
  auto flag = [](const std::string& field) { return field == "0" || field == "1"; };
  if (!field_number(record.fields[0], stamp.device) || !field_number(record.fields[1], stamp.inode) ||
      !field_number(record.fields[2], stamp.modified.tv_sec) ||
      !field_number(record.fields[3], stamp.modified.tv_nsec) || !flag(record.fields[4]) ||
      (record.fields.size() > 5 && !flag(record.fields[5])))
    return std::nullopt;
  kind.only_upper = record.fields[4] == "1";
  kind.lower_known = record.fields.size() > 5 && record.fields[5] == "1";
  if (kind.lower_known) {
    kind.lower_names.assign(record.fields.begin() + 6, record.fields.end());
    std::sort(kind.lower_names.begin(), kind.lower_names.end());
  }
  return std::pair(stamp, std::move(kind));
}

}  // namespace

platform::ReportRecord area_record(const platform::FolderStamp& stamp, const AreaKind& kind) {
  platform::ReportRecord record{
      "area",
      {std::to_string(stamp.device), std::to_string(stamp.inode), std::to_string(stamp.modified.tv_sec),
       std::to_string(stamp.modified.tv_nsec), kind.only_upper ? "1" : "0", kind.lower_known ? "1" : "0"}};
  record.fields.insert(record.fields.end(), kind.lower_names.begin(), kind.lower_names.end());
  return record;
}

std::vector<platform::ReportRecord> names_known() {
  std::vector<platform::ReportRecord> records;
  for (const FolderAliases& held : unkept_aliases()) records.push_back(aliases_record(held));
  // Only a settled kind is of use to another process: it reads an area anew otherwise.
  for (const auto& [identity, folder] : known_folders())
    if (folder.settled && folder.kind) records.push_back(area_record(folder.stamp, *folder.kind));
  return records;
}

void take_names_known(const std::vector<platform::ReportRecord>& records) {
  for (const platform::ReportRecord& record : records) {
    if (auto aliases = folder_aliases_of(record)) {
      hold_shown_aliases(std::move(*aliases));
    } else if (auto area = area_kind_of(record)) {
      know_kind(area->first, true, std::make_shared<const AreaKind>(std::move(area->second)));
    }
  }
}

}  // namespace dosfs
