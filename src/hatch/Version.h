#pragma once

#include <string_view>

namespace quild::hatch {

// The program's name and version as the Created line and --version give them.
inline constexpr std::string_view kProgramVersion = "quild-hatch 1.01";

}  // namespace quild::hatch
