#pragma once

#include <string>
#include <vector>

#include "runtime/Text.h"

namespace quild {

// The command tail: the program's arguments joined with single blanks (there
// is no carriage return to end it), leading blanks skipped, cut at the first
// carriage return or NUL, upper-cased; trailing blanks stay.
Text commandTail(const std::vector<std::string>& arguments);

}  // namespace quild
