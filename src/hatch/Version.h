#pragma once

#include <string_view>

namespace quild::hatch {

// The program's name and version as the Created line and --version give them;
// the version is the build's (QUILD_VERSION, from CMake's project()).
inline constexpr std::string_view kProgramVersion = "quild-hatch " QUILD_VERSION;

}  // namespace quild::hatch
