#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quild::fileecho {

// TIC files are named "QH", a serial number of six upper-case hex digits and
// ".TIC"; the serial runs within 24 bits, from FFFFFF back to 000000.
std::string ticName(std::uint32_t serial);
// The name without its extension, which the TIC's spool folder and its
// pending record are named after.
std::string ticBase(std::uint32_t serial);
// The base of the TIC at the host path `ticPath`: its name without the
// folder and the extension.
std::string ticBaseOf(std::string_view ticPath);
std::uint32_t nextTicSerial(std::uint32_t serial);

}  // namespace quild::fileecho
