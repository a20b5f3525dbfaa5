// Finding an outside program by its DOS name: in the interpreter's own folder first, then on PATH,
// the name matched case-blind ("PKUNZIP" finds pkunzip, "ARJ" finds arj).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The environment's PATH, or the usual program folders when it is not set.
std::string_view path_variable();

// The folders searched, in order: `own_folder`, then each entry of `path_variable` (empty entries
// and relative ones skipped: the working directory, an upload folder perhaps, is never searched).
std::vector<std::filesystem::path> search_folders(const std::filesystem::path& own_folder,
                                                  std::string_view path_variable);

// The first executable ordinary file whose name equals `name` case-blind in the first folder that
// has one; a name spelled exactly as asked, then in lower case, wins within a folder. A name
// ending in .EXE or .COM is also looked for without it. A name holding a "/" finds nothing.
std::optional<std::filesystem::path> find_program(std::string_view name,
                                                  const std::vector<std::filesystem::path>& folders);

}  // namespace shell
