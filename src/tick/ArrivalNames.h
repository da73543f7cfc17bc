#pragma once

#include <string_view>

namespace quild::tick {

// Whether the inbound's entry `entry` may be the file that a TIC names
// `file`: that name in any letter case, or that name, a ".", and digits, as
// a mailer renames an arrival whose name an older file holds (GAME.ZIP.1
// beside GAME.ZIP).
bool mayBeTheFile(std::string_view entry, std::string_view file);

// Whether the entry is a TIC file (*.tic in any letter case).
bool isTicName(std::string_view entry);

}  // namespace quild::tick
