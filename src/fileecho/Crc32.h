#pragma once

#include <cstdint>
#include <string_view>

namespace quild::fileecho {

// The CRC-32 that TIC files carry (the one of zlib, PKZIP and Ethernet:
// reflected polynomial EDB88320, start and final inversion). Bytes may be fed
// in pieces of any size; the value is the same as for one piece.
class Crc32 {
 public:
  void update(std::string_view bytes);
  std::uint32_t value() const { return ~register_; }

 private:
  std::uint32_t register_ = 0xFFFFFFFFu;
};

std::uint32_t crc32(std::string_view bytes);

}  // namespace quild::fileecho
