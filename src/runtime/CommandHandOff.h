#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/RunContext.h"
#include "runtime/Text.h"

namespace quild {

// What is done once a program has ended and before the terminal is taken
// back, so that what it writes on standard error lands below the program's
// own output, where the run's screen goes on afterwards.
using AfterProgram = std::function<void()>;

// Runs `commandText` through the command interpreter (COMSPEC, else the
// bundled one) and waits for it; how the interpreter ended. `afterwards`
// runs once it has, not when it could not be started.
platform::ProgramResult runBatch(RunContext& run, const Text& commandText, const AfterProgram& afterwards = {});

// Runs `program` with `arguments` and waits for it, the terminal and the keys
// given back meanwhile as for the interpreter; how it ended, or why it could
// not be started.
platform::ProgramResult runHandedOff(RunContext& run, std::string_view program, const std::vector<std::string>& arguments,
                                     const AfterProgram& afterwards = {});

}  // namespace quild
