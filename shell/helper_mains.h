// The helper programs that quilldock starts, built as one program (shell/helper_main.cpp) that is
// each of them by the name it is started as. Each takes main's arguments and gives its exit status.
#pragma once

int command_main(int argc, char** argv);  // COMMAND /C and a command line
int pkunzip_main(int argc, char** argv);  // PKUNZIP -c ARCHIVE PATTERN...
int arj_main(int argc, char** argv);      // ARJ e ARCHIVE PATTERN...
