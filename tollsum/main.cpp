// tollsum: rebuilds the cost file C:\TEMP\COSTFILE.DAT from the work file C:\TEMP\WORKFILE.DAT.
#include "console/command_line.h"
#include "console/program.h"
#include "tollsum/cost_list.h"
#include "tollsum/options.h"

int main(int argc, char** argv) {
  console::CommandLine command_line = console::handle_command_line(tollsum::usage(), argc, argv);
  if (command_line.exit_status) return *command_line.exit_status;
  return console::run_program("tollsum", "TOLLSUM ", tollsum::build_cost_list);
}
