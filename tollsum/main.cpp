// tollsum: rebuilds the cost file C:\TEMP\COSTFILE.DAT from the work file C:\TEMP\WORKFILE.DAT.
#include "console/program.h"
#include "tollsum/cost_list.h"

int main() { return console::run_program("TOLLSUM ", tollsum::build_cost_list); }
