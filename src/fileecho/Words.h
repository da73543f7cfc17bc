#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quild::fileecho {

// Words of a configuration line or a description: blanks, tabs and the other
// control characters separate them (a run counts as one), so none of them can
// reach a line of a TIC file.
std::vector<std::string_view> splitWords(std::string_view text);

std::string joinWords(std::span<const std::string_view> words);

}  // namespace quild::fileecho
