#pragma once

#include <optional>
#include <string>

#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Terminal.h"

namespace quild::hatch {

// Who the check runs as: the user it names in its messages, and the
// permission bits taken from what a hatch would make (the umask).
struct CheckedUser {
  std::string name;
  unsigned creationMask = 0;
};

// Checks, changing nothing, that hatching into the area `area` (into every
// area when nothing) under the configuration `configName` would work: the
// configuration reads and parses, and only its owner (and its group) may
// read it; the area is configured; each of its links has a password; this
// user may write into the outbound, the TIC folder and the serial file, and
// into the zone and point folders of the links (or make them); no link's
// busy flag is there; the FILES folder can be read; and binkd's group, taken
// to be the outbound's, may read the folders and flow files a hatch writes
// into. Each problem is one line on
// standard error that names the file and, where there is one, the statement
// to mend:
//   quild-hatch: C:\TICK\HATCH.CFG:3: OUTBOUND /var/spool/ftn/outb: not writable by user bbs
// and a warning says "warning:" after the file's name. Whether there was no
// problem (warnings aside).
bool checkSetUp(platform::Disk& disk, platform::Handles& handles, platform::Terminal& terminal,
                const std::string& configName, const std::optional<std::string>& area, const CheckedUser& user);

}  // namespace quild::hatch
