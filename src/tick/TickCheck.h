#pragma once

#include <string>

#include "fileecho/CheckedUser.h"
#include "platform/Terminal.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// Checks, changing nothing, that a toss under the configuration
// `configName` would work: the configuration is read as a toss reads it
// (its warnings told) and names an inbound and a bad folder; this user may
// read and write the inbounds (a toss takes files out of them), and write
// the bad folder, every area's folder, the TIC folder and the outbound; the
// two inbounds and the bad folder are three different folders. Each problem
// is one line on standard error naming the file and the statement to mend:
//   quild-tick: /etc/quild/hatch.cfg:7: BAD /var/spool/ftn/bad: not writable by user bbs
// Whether there was no problem (warnings aside).
bool checkTick(TickRoles& host, platform::Terminal& terminal, const std::string& configName,
               const fileecho::CheckedUser& user);

}  // namespace quild::tick
