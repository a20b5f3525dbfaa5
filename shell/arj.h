// ARJ as the programs call it, over Debian's arj: DOS names are case-blind, so the file patterns
// of a command that reads an archive match its members whatever their case ("ARJ e TOOLS.ARJ
// *.DIZ" extracts file_id.diz as well as FILE_ID.DIZ). Everything else goes to arj as given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The pattern with each letter made a class of both its cases, which arj (and unar, for VIEWDIZ)
// match case-blind: "*.DIZ" is "*.[dD][iI][zZ]". Other characters stay as they are.
std::string case_blind_pattern(std::string_view pattern);

// The arguments that arj is given for ARJ's: the command, its switches and the archive as they
// are; for a command that reads members (e, x, l, v, t, p), each later word that is not a switch
// or a base folder (ending in "/" or "\") made case-blind.
std::vector<std::string> arj_arguments(const std::vector<std::string>& arguments);

// Runs arj, found on the search path outside ARJ's own folder, with those arguments; its exit
// status, or 4 when arj could not be found or started.
int run_arj(const std::vector<std::string>& arguments);

}  // namespace shell
