// Where the running program's own file lies, so that the programs it starts are found beside it
// wherever the tree was installed.
#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable.
std::filesystem::path own_folder();

// The folder that holds the programs that quilldock starts (the interpreter, the PKUNZIP adapter):
// ../libexec/quilldock from the program's own folder, else the program's own folder.
std::filesystem::path helper_folder();

}  // namespace platform
