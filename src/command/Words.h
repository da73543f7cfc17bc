#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quild::command {

// Only the blank (20h) separates words on a command line; a run of blanks
// counts as one.
constexpr char kBlank = ' ';

std::string_view skipBlanks(std::string_view text);
std::string_view trimBlanks(std::string_view text);
std::vector<std::string> splitWords(std::string_view text);

}  // namespace quild::command
