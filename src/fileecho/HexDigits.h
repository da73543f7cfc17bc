#pragma once

#include <cstdint>
#include <string>

namespace quild::fileecho {

// `value` as exactly `digits` hex digits, zero-padded, the higher ones dropped.
std::string lowerHex(std::uint32_t value, int digits);
std::string upperHex(std::uint32_t value, int digits);

}  // namespace quild::fileecho
