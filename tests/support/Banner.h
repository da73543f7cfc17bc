#pragma once

#include <string>

namespace quild::test {

// The five lines every run begins with, as redirected output holds them.
inline const std::string kBanner =
    "\r\n    QUILD Verion 1.01\r\n    File Echo Utility for Opus 1.03a style\r\n"
    "    file listings and Tick/Hatch 1.30\r\n\r\n";

}  // namespace quild::test
