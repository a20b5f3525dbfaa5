/*
 * Draws the opening text from the top of a cleared screen, then asks where the files are. The two
 * functions share nothing but the console, so the screen has to be shown first: clearing it later
 * would wipe the question.
 */
#include "quilldock/start_screen.h"

#include "console/ask.h"
#include "console/printer.h"
#include "quilldock/program_values.h"

namespace quilldock {

void show_start_screen() {
  using console::Separator;
  console::clear_screen();
  // The row comes first, then the column. The title's leading blank takes column 32, so its first
  // letter stands in column 33.
  console::locate(1, 32);
  console::print_item(" QUILLDOCK", Separator::end);
  // Row 2 stays empty: the next line starts on row 3.
  console::locate(3, 1);
  console::print_item("QUILLDOCK will do this:", Separator::end);
  console::print_item("", Separator::end);
  for (const char* line :
       {"Reads the directory in the area where your files reside", "Compiles a list of these files",
        "Offers to display the .DIZ file within each archived file",
        "Offers to copy the entire file to the directory you specify",
        "Allows setting the 'cost' of the file (optionally)",
        "Builds a script file for use by WCFILE to allow auto-adding files"}) {
    console::print_item(line, Separator::end);
  }
  console::print_item("", Separator::end);
}

void ask_source_directory() {
  console::ask("Where are the files (drive\\dir) located ", program_values().source_directory);
}

}  // namespace quilldock
