#pragma once

#include <string>
#include <string_view>

namespace quild::fileecho {

// Why a received TIC goes to the bad folder: one line of printable ASCII,
// such as `line 4: Crc "12G4" is not 8 hex digits`, which the log and the
// note beside the bad TIC carry as it is.
struct BadTic {
  std::string reason;

  friend bool operator==(const BadTic&, const BadTic&) = default;
};

// A value from the TIC as a reason shows it: in double quotes, every byte
// that is not printable ASCII as "?", and cut to 40 bytes ("..." after
// them), so that whatever a link sends, the reason stays one short line.
std::string quotedValue(std::string_view value);

}  // namespace quild::fileecho
