#pragma once

#include <cstdint>
#include <string>

#include "runtime/Location.h"

namespace quild {

// The bytes of the failure report: CR LF, the message, where the failure
// arose, CR LF.
std::string failureReport(std::uint8_t number, Location where);

}  // namespace quild
