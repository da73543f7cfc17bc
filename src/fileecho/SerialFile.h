#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quild::fileecho {

// The file in the TIC folder that keeps the serial of the next TIC's name,
// so that no name comes twice within the folder's life.
inline constexpr std::string_view kSerialFileName = "quild-hatch.serial";

// Its bytes: the serial in six upper-case hex digits and a line feed, always
// seven bytes, so that a new serial simply takes the old one's place.
std::string serialFileText(std::uint32_t serial);
// The serial that `bytes` hold, exactly in that form; nothing otherwise.
std::optional<std::uint32_t> parseSerialFile(std::string_view bytes);

}  // namespace quild::fileecho
