#pragma once

#include "platform/Host.h"
#include "text/Int16.h"
#include "text/Text.h"

namespace quild {

// Whether the file that `name` (up to its first NUL) names can be opened for
// reading now: -1 or 0 in `found`. Every refusal is 0; a device error ends the
// run instead.
void fileExists(platform::Host& host, const Text& name, Int16& found);

}  // namespace quild
