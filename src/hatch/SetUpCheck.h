#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fileecho/CheckedUser.h"
#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Terminal.h"

namespace quild::hatch {

using fileecho::CheckedUser;

// Checks, changing nothing, that hatching into the area `area` (into every
// area when nothing) under the configuration `configName` would work: the
// configuration is read as a hatch reads it (its warnings told), and only
// its owner (and its group) may read it; the area is configured; this user
// may write into the outbound, the TIC folder and the serial file, and into
// the zone and point folders of the links (or make them); no link's busy
// flag is there; the FILES folder can be read, and written for the board's
// listing, which is a file this user may write; and binkd's group, taken to
// be the outbound's, may read the folders and flow files a hatch writes
// into. Each problem is one line on
// standard error that names the file and, where there is one, the statement
// to mend:
//   quild-hatch: C:\TICK\HATCH.CFG:3: OUTBOUND /var/spool/ftn/outb: not writable by user bbs
// and a warning says "warning:" after the file's name. Whether there was no
// problem (warnings aside).
bool checkSetUp(platform::Disk& disk, platform::Handles& handles, platform::Terminal& terminal,
                const std::string& configName, const std::optional<std::string>& area, const CheckedUser& user);

}  // namespace quild::hatch
