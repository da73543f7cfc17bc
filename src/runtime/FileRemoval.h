#pragma once

#include "runtime/RunContext.h"
#include "runtime/Text.h"

namespace quild {

// Deletes every ordinary file that `pattern` ("*" and "?" allowed in its last
// part) matches. Stops at the first failure; files deleted before it stay
// deleted.
void removeFile(RunContext& run, const Text& pattern);

}  // namespace quild
