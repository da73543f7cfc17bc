#pragma once

#include <string>

#include "platform/HostTypes.h"

namespace quild::fileecho {

// Why the host refused a service, as a message gives it in parentheses:
// "file not found", "access denied", "the disk is full", ...
std::string reasonText(platform::DosError error);

}  // namespace quild::fileecho
