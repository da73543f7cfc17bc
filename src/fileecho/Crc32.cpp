/*
 * Works out the CRC one table lookup a byte, with a table built at compile time; the register
 * between updates is the only state.
 */
#include "fileecho/Crc32.h"

#include <array>

namespace quild::fileecho {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t start = 0; start < 256; ++start) {
    std::uint32_t k = start;
    // Low bit first: start 128 shifts down to 1 in seven rounds, and the eighth makes it
    // 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) k = (k & 1u) != 0 ? (k >> 1) ^ 0xEDB88320u : k >> 1;
    table[start] = k;
  }
  return table;
}

constexpr auto kTable = makeTable();

}  // namespace

void Crc32::update(std::string_view bytes) {
  for (const char c : bytes) {
    register_ = (register_ >> 8) ^ kTable[(register_ ^ static_cast<unsigned char>(c)) & 0xFFu];
  }
}

std::uint32_t crc32(std::string_view bytes) {
  Crc32 crc;
  crc.update(bytes);
  return crc.value();
}

}  // namespace quild::fileecho
