// quilldock: takes a batch of uploaded files into the board's file areas.
#include "quilldock/program_entry.h"

int main(int argc, char** argv) { return quilldock::run_quilldock(argc, argv); }
