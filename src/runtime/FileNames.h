#pragma once

#include "platform/Disk.h"
#include "runtime/Text.h"

namespace quild {

// The absolute, upper-case form of a file name: drive, the drive's current
// directory for a relative name, "." and ".." resolved, each part fitted to
// eight characters and a three-character extension. "Bad file name" for a name
// that cannot be brought into that form, "Device unavailable" for a drive that
// does not exist. "*" and "?" pass: removal uses them as patterns.
Text normaliseName(const Text& name, platform::Disk& disk);

// Whether the last part of a normalised name holds "*" or "?".
bool hasPattern(const Text& normalisedName);

}  // namespace quild
