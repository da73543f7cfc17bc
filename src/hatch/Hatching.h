#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileecho/ProgramStart.h"
#include "fileecho/QueueRoles.h"
#include "platform/Terminal.h"

namespace quild::hatch {

using fileecho::ProgramStart;
using fileecho::QueueRoles;

// The whole run of quild-hatch: the exit status. A hatch first queues what
// earlier runs deferred (see Flush.h), then records the file for every link
// of the area, TIC and pending record each, queues it for each link that is
// not busy and whose flow file can be written, and puts its line into the
// board's listing (see BoardListing.h). One line on standard output for a
// hatch, the date and time first, naming the file, the area, the links it was
// queued for and those it was deferred for; each fault and warning on
// standard error, beginning "quild-hatch:" and naming the file and the
// reason. 0 when the file is queued or deferred for every link (whatever
// became of the listing), 1 when it is for none (it never is for some only),
// 2 for a wrong command line; 0 for --help and --version.
// --flush queues only what is deferred: 0 when nothing is left deferred but
// for busy links. --check checks (SetUpCheck.h): 0 when all is well.
int runHatch(const QueueRoles& host, platform::Terminal& terminal, const ProgramStart& start);

}  // namespace quild::hatch
