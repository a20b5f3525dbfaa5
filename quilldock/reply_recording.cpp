#include "quilldock/reply_recording.h"

#include <memory>

#include "console/environment.h"
#include "console/reply_observer.h"
#include "dosfs/drives.h"
#include "platform/ascii.h"
#include "platform/file_service.h"
#include "quilldock/host_files.h"

namespace quilldock {

namespace {

std::unique_ptr<platform::AppendFile>& record_file() {
  static std::unique_ptr<platform::AppendFile> file;
  return file;
}

std::string& first_fault() {
  static std::string fault;
  return fault;
}

// The run's own files in C:\TEMP, which a record would empty and then mix replies into.
std::string run_file_named(const std::filesystem::path& file) {
  const dosfs::Drives& drives = console::environment().drives();
  platform::FileService& files = host_files();
  auto is_same_entry = [&files](const std::filesystem::path& a, const std::filesystem::path& b) {
    return platform::is_same_entry(files, a, b);
  };
  dosfs::Resolution temp = drives.resolve("C:\\TEMP");
  if (temp.status != dosfs::Resolve::found) return "";
  // A file not there yet that the run would make under this name, too.
  std::string name = platform::upper_ascii(file.filename().string());
  bool in_temp = is_same_entry(file.has_parent_path() ? file.parent_path() : ".", temp.host);
  for (const char* own : {"WORKFILE.DAT", "COSTFILE.DAT", "FILES.BBS", "FILELIST.BBS"}) {
    dosfs::Resolution where = drives.resolve(std::string("C:\\TEMP\\") + own);
    if ((in_temp && name == own) ||
        (where.status == dosfs::Resolve::found && is_same_entry(file, where.host)))
      return std::string("it is C:\\TEMP\\") + own + ", which the run itself writes";
  }
  if ((in_temp && name == platform::upper_ascii(platform::run_lock_file_name)) ||
      is_same_entry(file, temp.host / platform::run_lock_file_name))
    return "it is the lock file of C:\\TEMP";
  return "";
}

}  // namespace

std::string start_reply_recording(const std::string& file) {
  // Emptying the file that standard input replays from would lose the replies being replayed.
  if (host_files().is_standard_input(file))
    return "it is the file that standard input reads the replies from";
  if (std::string own = run_file_named(file); !own.empty()) return own;
  auto opened = host_files().open_append(file, platform::FileService::Start::empty, 0644);
  if (!opened.ok()) return opened.status.message();
  record_file() = std::move(opened.value);
  // After the first reply that cannot be written the record stops: a record with a gap would
  // replay another run.
  console::set_reply_observer([](const console::Text& reply) {
    if (!first_fault().empty()) return;
    if (platform::Status written = record_file()->append(reply + "\r\n"); !written.ok())
      first_fault() = written.message();
  });
  return "";
}

std::string reply_recording_fault() { return first_fault(); }

}  // namespace quilldock
