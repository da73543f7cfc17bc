#pragma once

#include <string>
#include <string_view>

namespace quild::command {

// Letter case as DOS knows it: only A to Z and a to z have a case.
std::string upperCase(std::string_view text);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quild::command
