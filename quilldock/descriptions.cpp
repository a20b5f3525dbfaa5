#include "quilldock/descriptions.h"

#include "console/ask.h"
#include "console/channels.h"
#include "console/commands.h"
#include "console/printer.h"
#include "quilldock/program_values.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int cost_channel = 3;

// "VERB", " ", the archive's name in the source directory, " ", "*.DIZ".
Text archive_command(const Text& verb) {
  return concat(concat(concat(concat(verb, " "), source_file_name()), " "), "*.DIZ");
}
}  // namespace

void view_zip_description() { run_command(archive_command("PKUNZIP -c")); }

void view_arj_description() {
  // Old descriptions go first, so that the FILE_ID.DIZ shown is this archive's. A working
  // directory without any is no failure: the first ARJ view of a run would otherwise end it.
  delete_matching("*.DIZ", NoMatch::allowed);
  run_command(archive_command("ARJ e"));
  run_command("TYPE FILE_ID.DIZ");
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
