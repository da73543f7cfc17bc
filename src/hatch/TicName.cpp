/*
 * Forms TIC file names and steps their serial.
 */
#include "hatch/TicName.h"

#include "hatch/HexDigits.h"

namespace quild::hatch {

namespace {

constexpr std::uint32_t kSerialMask = 0xFFFFFFu;

}  // namespace

std::string ticName(std::uint32_t serial) { return "QH" + upperHex(serial, 6) + ".TIC"; }

// 0xFFFFFF + 1 is 0x1000000, which the mask cuts to 0.
std::uint32_t nextTicSerial(std::uint32_t serial) { return (serial + 1) & kSerialMask; }

}  // namespace quild::hatch
