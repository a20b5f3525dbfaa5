#include "quilldock/descriptions.h"

#include <optional>

#include "console/ask.h"
#include "console/channels.h"
#include "console/commands.h"
#include "console/environment.h"
#include "console/printer.h"
#include "dosfs/drives.h"
#include "platform/temporary_folder.h"
#include "quilldock/program_values.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int cost_channel = 3;

// "VERB", " ", the archive, " ", "*.DIZ".
Text archive_command(const Text& verb, const Text& archive) {
  return concat(concat(concat(concat(verb, " "), archive), " "), "*.DIZ");
}

// A folder of the ARJ view's own in C:\TEMP, the folder that the run holds: the interpreter
// reaches it through drive C: as its current directory, with no drive or alias of its own.
std::optional<platform::TemporaryFolder> arj_view_folder() {
  dosfs::Resolution temp = environment().drives().resolve("C:\\TEMP");
  if (!temp.is_directory()) return std::nullopt;
  return platform::TemporaryFolder::make_in(temp.host, "ARJVIEW");
}
}  // namespace

void view_zip_description() { run_command(archive_command("PKUNZIP -c", source_file_name())); }

void view_arj_description() {
  // arj extracts into the folder of the view's own, where TYPE reads FILE_ID.DIZ, and the folder
  // goes with what was extracted: no file of the sysop's is deleted, none is left behind, and the
  // FILE_ID.DIZ shown is always this archive's.
  std::optional<platform::TemporaryFolder> folder = arj_view_folder();
  if (!folder) {
    print_item("The description cannot be shown: C:\\TEMP refuses a folder for it", Separator::end);
    return;
  }
  run_command(archive_command("ARJ e", full_source_file_name()), folder->path());
  run_command("TYPE FILE_ID.DIZ", folder->path());
}

void view_description(const std::string& kind) {
  if (kind == "ZIP") return view_zip_description();
  if (kind == "ARJ") return view_arj_description();
  run_command(concat(concat(concat(concat("VIEWDIZ ", kind), " "), source_file_name()), " FILE_ID.DIZ"));
}

void enter_cost(float& cost) {
  ask("What is the 'cost' to download this file ", cost);
  open_channel("C:\\temp\\costfile.dat", cost_channel, Mode::append);
  print_item(cost_channel, program_values().current_name, Separator::zone);
  print_item(cost_channel, cost, Separator::end);
  clear_screen();
  close_channel({cost_channel});
}

}  // namespace quilldock
