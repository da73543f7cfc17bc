/*
 * Converts a TIC serial to its on-disk text and back, where reading accepts nothing but six
 * upper-case hex digits and a line feed.
 */
#include "fileecho/SerialFile.h"

#include "fileecho/HexDigits.h"

namespace quild::fileecho {

namespace {

constexpr std::size_t kDigits = 6;

std::optional<std::uint32_t> hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

std::string serialFileText(std::uint32_t serial) { return upperHex(serial, kDigits) + '\n'; }

std::optional<std::uint32_t> parseSerialFile(std::string_view bytes) {
  if (bytes.size() != kDigits + 1 || bytes.back() != '\n') return std::nullopt;
  std::uint32_t serial = 0;
  for (const char c : bytes.substr(0, kDigits)) {
    const auto digit = hexDigit(c);
    if (!digit) return std::nullopt;
    // Six digits stay below 2^24, so nothing overflows: "00001F" ends as 1 * 16 + 15 = 31.
    serial = serial * 16 + *digit;
  }
  return serial;
}

}  // namespace quild::fileecho
