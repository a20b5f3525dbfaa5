#include "quilldock/undo_bounds.h"

#include <array>
#include <utility>

#include "platform/ascii.h"

namespace quilldock {

namespace fs = std::filesystem;

namespace {

// The files that a run rewrites in C:\TEMP, by the role that their records give them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> rewritten_files = {
    {{"listing", "FILELIST.BBS"}, {"list", "FILES.BBS"}, {"work", "WORKFILE.DAT"}}};
constexpr std::string_view cost_file_name = "COSTFILE.DAT";

bool is_decimal(const std::string& text) {
  return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

// An absolute host path with no "." or ".." in it and a file name at its end.
bool is_plain_host_path(const fs::path& path) {
  if (!path.is_absolute() || !path.has_filename()) return false;
  for (const fs::path& part : path)
    if (part == "." || part == "..") return false;
  return true;
}

// A file of C:\TEMP: its DOS name is C:\TEMP\NAME and its host path that name in the folder.
std::string temp_file_fault(const std::string& dos, const fs::path& host, std::string_view name,
                            const fs::path& temp) {
  if (dos != "C:\\TEMP\\" + std::string(name)) return "names " + dos + " for C:\\TEMP\\" + std::string(name);
  if (!is_plain_host_path(host) || host.parent_path().lexically_normal() != temp.lexically_normal() ||
      platform::upper_ascii(host.filename().string()) != name)
    return "names " + host.string() + ", which is not " + std::string(name) + " in " + temp.string();
  return "";
}

std::string kept_fault(const JournalRecord& r, const fs::path& temp) {
  for (const auto& [role, name] : rewritten_files) {
    if (r.field(0) != role) continue;
    if (r.field(3) != "absent" && r.field(3) != "kept-" + std::string(role))
      return "keeps it as " + r.field(3) + ", which is no kept file of the run's folder";
    return temp_file_fault(r.field(1), r.field(2), name, temp);
  }
  return "names a file of C:\\TEMP that no run rewrites (" + r.field(0) + ")";
}

std::string copy_fault(const JournalRecord& r) {
  const std::string& seq = r.field(0);
  fs::path target = r.field(6);
  if (!is_decimal(seq) || !is_decimal(r.field(7))) return "holds no copy number or size";
  if (!is_plain_host_path(target)) return "names the copy as " + target.string() + ", no plain host path";
  if (r.field(9) != "none" && r.field(9) != "kept-copy-" + seq)
    return "keeps the replaced file as " + r.field(9) + ", which is no kept file of the run's folder";
  // The DOS name was made from the host path: its last part is the host file's name in capitals.
  const std::string& dos = r.field(5);
  if (!dos.empty() && dos.substr(dos.rfind('\\') + 1) != platform::upper_ascii(target.filename().string()))
    return "names the copy " + dos + " on DOS but " + target.string() + " on the host";
  return "";
}

}  // namespace

std::optional<fs::path> temp_folder_of(const StoredRun& run) {
  for (const JournalRecord& r : run.records)
    if (r.kind == "temp") return fs::path(r.field(0));
  for (const JournalRecord& r : run.records) {
    if (r.kind == "kept" && r.field(1) == "C:\\TEMP\\WORKFILE.DAT") return fs::path(r.field(2)).parent_path();
    if (r.kind == "cost-before") return fs::path(r.field(1)).parent_path();
  }
  return std::nullopt;
}

std::string record_out_of_bounds(const StoredRun& run) {
  std::optional<fs::path> temp = temp_folder_of(run);
  if (temp && !is_plain_host_path(*temp))
    return "its C:\\TEMP folder " + temp->string() + " is no plain host path";
  std::size_t line = 0;
  for (const JournalRecord& r : run.records) {
    ++line;
    std::string fault;
    if (r.kind == "kept" || r.kind == "cost-before") {
      if (!temp)
        fault = "the run recorded no C:\\TEMP folder";
      else if (r.kind == "kept")
        fault = kept_fault(r, *temp);
      else
        fault = temp_file_fault(r.field(0), r.field(1), cost_file_name, *temp);
    } else if (r.kind == "copy-intended") {
      fault = copy_fault(r);
    }
    if (!fault.empty()) return "its record " + std::to_string(line) + " (" + r.kind + ") " + fault;
  }
  return "";
}

}  // namespace quilldock
