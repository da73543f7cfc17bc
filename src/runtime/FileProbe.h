#pragma once

#include "platform/Disk.h"
#include "platform/Handles.h"
#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// Whether the file that `name` (up to its first NUL) names is there to be
// read now: -1 or 0 in `found`. Only a missing file, folder or drive is 0; a
// file that is there but cannot be read (a link, a folder, no right to read)
// ends the run with "Path/File access error", a device error with its own.
void fileExists(platform::Disk& disk, platform::Handles& handles, const Text& name, Int16& found);

}  // namespace quild
