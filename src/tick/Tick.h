#pragma once

#include "fileecho/ProgramStart.h"
#include "fileecho/QueueRoles.h"
#include "platform/Terminal.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// The whole run of quild-tick: the exit status. A toss takes the run's lock
// (waiting while another toss holds it), then each TIC file of the inbound,
// then of the non-secure inbound, in the order of their names: checked,
// filed into its area's folder and listed there, or sent to the bad folder,
// or removed as a duplicate, or left for a later run while its file is
// still coming. One line a TIC on standard output, the date and time first;
// each problem of the run on standard error, beginning "quild-tick:" and
// naming the file and the reason. 0 when every TIC was done or waits, 1
// when one went bad or met a problem, 2 for a wrong command line; 0 for
// --help and --version. --dry-run says the same lines and changes nothing;
// --check checks (TickCheck.h): 0 when all is well.
int runTick(TickRoles& host, platform::Terminal& terminal, const fileecho::ProgramStart& start);

}  // namespace quild::tick
