#pragma once

#include "process/RunContext.h"
#include "text/Text.h"

namespace quild {

// Runs `commandText` through the command interpreter (COMSPEC, else the
// bundled one) and waits for it; its exit code is not looked at.
void runBatch(RunContext& run, const Text& commandText);

}  // namespace quild
