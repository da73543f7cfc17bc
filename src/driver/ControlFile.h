#pragma once

#include "driver/Settings.h"
#include "process/RunContext.h"
#include "text/WordSplitter.h"

namespace quild {

// Finds the control file (named by the command tail, else "QUILD.CTL"), reads
// it once and fills `settings`; ends the run for a missing file or an invalid
// command.
void readControlFile(RunContext& run, WordTable& words, Settings& settings);

}  // namespace quild
