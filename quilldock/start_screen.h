// quilldock's start screen: what the program will do, and where the new files are.
#pragma once

namespace quilldock {

// Clears the screen and shows the title and the six lines that say what the run does.
void show_start_screen();

// Asks where the new files are; the reply, exactly as typed, becomes the source directory.
void ask_source_directory();

}  // namespace quilldock
