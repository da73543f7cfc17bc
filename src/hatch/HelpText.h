#pragma once

#include <string_view>

namespace quild::hatch {

// What --help shows.
inline constexpr std::string_view kHelpText =
    "Usage: quild-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n"
    "  or:  quild-hatch --flush [/cCONFIG]\n"
    "  or:  quild-hatch --check [/cCONFIG] [/aAREA]\n"
    "Announce FILE into the file echo AREA: write a TIC file for each of the\n"
    "area's links and queue FILE and its TIC in a binkley-style outbound; a link\n"
    "that is busy, or whose flow file cannot be written now, is deferred and\n"
    "queued by a later run. FILE's line goes into the board's listing of its\n"
    "folder (FILES.BBS).\n"
    "\n"
    "  /cCONFIG       the configuration (else the one QUILD_HATCH_CONFIG names,\n"
    "                 else /etc/quild/hatch.cfg)\n"
    "  /aAREA         the area tag, as an AREA statement names it\n"
    "  /fFILE         the file, in the folder that FILES names\n"
    "  /dDESCRIPTION  the file's description: every word after /d\n"
    "      --flush    only queue what earlier runs deferred\n"
    "      --check    check the configuration, its folders and permissions for\n"
    "                 AREA (else for every area), changing nothing\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Switches are taken in either case and in any order before /d.\n"
    "Exit status: 0 when FILE is queued or deferred for every link, 1 when it is\n"
    "for none; with --flush, 0 when nothing is left deferred but for busy links;\n"
    "with --check, 0 when all is well; 2 for a wrong command line.\n"
    "See quild-hatch(1).\n";

}  // namespace quild::hatch
