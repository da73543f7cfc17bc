#pragma once

#include <string_view>

namespace quild::tick {

// What --help shows.
inline constexpr std::string_view kHelpText =
    "Usage: quild-tick [--config=FILE] [--dry-run]\n"
    "  or:  quild-tick --check [--config=FILE]\n"
    "Take the TIC files that links sent into the inbound: check each one, file\n"
    "its file into the area's folder with its line in the area's listing\n"
    "(FILES.BBS), and forward it to the area's other links. A TIC that fails a\n"
    "check goes with its file to the bad folder, a note of the reason beside it.\n"
    "\n"
    "      --config=FILE  the configuration (else the one QUILD_HATCH_CONFIG\n"
    "                     names, else /etc/quild/hatch.cfg)\n"
    "      --check        check the configuration, its folders and permissions,\n"
    "                     changing nothing\n"
    "      --dry-run      say what a toss would do with each TIC, changing nothing\n"
    "      --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when every TIC was filed, forwarded, a duplicate or is\n"
    "waiting for its file; 1 when a TIC went bad or the run met a problem (what\n"
    "could not be handled stays in the inbound); with --check, 0 when all is\n"
    "well; 2 for a wrong command line.\n"
    "See quild-tick(1).\n";

}  // namespace quild::tick
