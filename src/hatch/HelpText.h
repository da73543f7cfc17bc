#pragma once

#include <string_view>

namespace quild::hatch {

// What --help shows.
inline constexpr std::string_view kHelpText =
    "Usage: quild-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n"
    "Announce FILE into the file echo AREA: write a TIC file for each of the\n"
    "area's links and queue FILE and its TIC in a binkley-style outbound.\n"
    "\n"
    "  /cCONFIG       the configuration (else the one QUILD_HATCH_CONFIG names,\n"
    "                 else /etc/quild/hatch.cfg)\n"
    "  /aAREA         the area tag, as an AREA statement names it\n"
    "  /fFILE         the file, in the folder that FILES names\n"
    "  /dDESCRIPTION  the file's description: every word after /d\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Switches are taken in either case and in any order before /d.\n"
    "Exit status: 0 when every link got the file, 1 otherwise, 2 for a wrong\n"
    "command line.\n"
    "See quild-hatch(1).\n";

}  // namespace quild::hatch
