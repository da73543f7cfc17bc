/*
 * Makes a TIC's names from its serial, gets the base back from a path, and steps the serial round
 * its range.
 */
#include "fileecho/TicName.h"

#include "fileecho/HexDigits.h"

namespace quild::fileecho {

namespace {

constexpr std::uint32_t kSerialMask = 0xFFFFFFu;

}  // namespace

std::string ticName(std::uint32_t serial) { return ticBase(serial) + ".TIC"; }

std::string ticBase(std::uint32_t serial) { return "QH" + upperHex(serial, 6); }

std::string ticBaseOf(std::string_view ticPath) {
  // Without a '/', rfind gives npos, and npos + 1 is 0, so the whole path is the name.
  std::string_view name = ticPath.substr(ticPath.rfind('/') + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

std::uint32_t nextTicSerial(std::uint32_t serial) { return (serial + 1) & kSerialMask; }

}  // namespace quild::fileecho
