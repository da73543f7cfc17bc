#pragma once

#include <cstdint>
#include <string_view>

namespace quild {

// The message for an error number; "Unprintable error" for one without.
std::string_view messageFor(std::uint8_t number);

}  // namespace quild
