// The archive kinds whose description the review offers: QUILLDOCK_ARCHIVES, a list of kinds
// (extensions) separated by blanks or commas and taken case-blind; unset, ZIP and ARJ, the
// classic two. ZIP and ARJ have views of their own (PKUNZIP, ARJ and TYPE); every other kind is
// shown by the interpreter's VIEWDIZ over the Debian reader of that kind.
#pragma once

#include <optional>
#include <string>

#include "console/text.h"

namespace quilldock {

// What is wrong with the setting (a kind that has no view, a setting that names none), or
// nothing when it is sound; the run then ends before it touches anything.
std::optional<std::string> archive_setting_error();

// The offered kind that a name ends in ("ZIP", "7Z"), by the review's test: its last three
// characters are the kind, or "." and a kind of two letters; empty when none is offered.
std::string offered_kind(const console::Text& name);

}  // namespace quilldock
