#pragma once

#include <cstring>
#include <string_view>

namespace quild {

// Copies `bytes` to `to`. Most pieces of a line are a few bytes long, and a
// call of memcpy for each spends more on choosing its way by the length than
// on the copy: up to 16 bytes go in two overlapping moves of a fixed size.
inline void copyShort(char* to, std::string_view bytes) {
  const std::size_t n = bytes.size();
  const char* from = bytes.data();
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace quild
