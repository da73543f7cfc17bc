#pragma once

#include "runtime/RunContext.h"
#include "runtime/Text.h"

namespace quild {

// Runs `commandText` through the command interpreter (COMSPEC, else the
// bundled one) and waits for it; how the interpreter ended.
platform::ProgramResult runBatch(RunContext& run, const Text& commandText);

}  // namespace quild
