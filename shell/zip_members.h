// Choosing the members of a ZIP archive that PKUNZIP -c shows, and naming exactly one member to
// Info-ZIP unzip, which takes every member argument as a wildcard pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The member's own name, without the folders before it ("docs/FILE_ID.DIZ" is FILE_ID.DIZ).
std::string_view member_base_name(std::string_view member);

// True when the member's own name matches one of the DOS patterns, case-blind.
bool member_matches(const std::vector<std::string>& patterns, std::string_view member);

// The member name as an unzip pattern that matches that name alone: "*", "?" and "[" in brackets,
// a backslash doubled, and a leading "-" in brackets so that unzip does not take it for an option.
std::string unzip_literal(std::string_view member);

}  // namespace shell
