#pragma once

#include <cstdint>
#include <string>

namespace quild::hatch {

// TIC files are named "QH", a serial number of six upper-case hex digits and
// ".TIC"; the serial runs within 24 bits, from FFFFFF back to 000000.
std::string ticName(std::uint32_t serial);
std::uint32_t nextTicSerial(std::uint32_t serial);

}  // namespace quild::hatch
