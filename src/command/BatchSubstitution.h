#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command/Environment.h"

namespace quild::command {

// A batch line with its per-cent forms replaced, before anything else reads
// at it: "%%" is one "%", %0 to %9 the batch file's parameters (empty past the
// last one), %NAME% the variable's value (empty when unset). A "%" that starts
// none of these is dropped.
std::string substitute(std::string_view line, const std::vector<std::string>& parameters,
                       const Environment& environment);

}  // namespace quild::command
