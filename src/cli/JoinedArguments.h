#pragma once

#include <span>
#include <string>

namespace quild::cli {

// Arguments as DOS hands a program its command line: one text, a blank
// between two arguments, an empty argument kept as nothing between blanks.
std::string joinedArguments(std::span<const std::string> arguments);

}  // namespace quild::cli
