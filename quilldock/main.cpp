// quilldock: takes a batch of uploaded files into the board's file areas.
#include "console/program.h"
#include "quilldock/directory_scan.h"
#include "quilldock/file_review.h"
#include "quilldock/start_screen.h"

namespace {

void main_sequence() {
  quilldock::show_start_screen();
  quilldock::ask_source_directory();
  quilldock::scan_directory();
  quilldock::review_files();
  console::end_program();
}

}  // namespace

int main() { return console::run_program("TANGENT7", main_sequence); }
