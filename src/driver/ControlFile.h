#pragma once

#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// The control file's name: the command tail, else "QUILD.CTL".
Text controlFileName(const RunContext& run);

// Finds the control file (named by the command tail, else "QUILD.CTL"), reads
// it once and fills `settings`; ends the run for a missing file or an invalid
// command.
void readControlFile(RunContext& run, WordTable& words, Settings& settings);

}  // namespace quild
