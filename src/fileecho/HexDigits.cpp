/*
 * Writes a number as hexadecimal of a fixed width, the two cases differing only in the alphabet
 * they pass.
 */
#include "fileecho/HexDigits.h"

#include <string_view>

namespace quild::fileecho {

namespace {

std::string hex(std::uint32_t value, int digits, std::string_view alphabet) {
  std::string text(static_cast<std::size_t>(digits), '0');
  // Fills from the right, four bits a digit: 0x1A3 in two digits gives "a3".
  for (auto at = text.rbegin(); at != text.rend(); ++at, value >>= 4) *at = alphabet[value & 0xFu];
  return text;
}

}  // namespace

std::string lowerHex(std::uint32_t value, int digits) { return hex(value, digits, "0123456789abcdef"); }
std::string upperHex(std::uint32_t value, int digits) { return hex(value, digits, "0123456789ABCDEF"); }

}  // namespace quild::fileecho
