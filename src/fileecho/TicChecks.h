#pragma once

#include <optional>

#include "fileecho/BadTic.h"
#include "fileecho/FtnAddress.h"
#include "fileecho/ReceivedTic.h"

namespace quild::fileecho {

// The checks of a received TIC that the TIC itself decides, given `self`,
// this system's address; the first that fails gives the reason:
// - every keyword that FSC-0087 requires has a value: Area, File, Crc,
//   Origin, From, Created, Path, Seenby and Pw;
// - File is a plain 8.3 name, as quild takes a file name;
// - no Path line names this system (the file came round a loop). Seenby
//   may: a sender lists the systems it sends to, this one among them.
// Addresses are compared without their domain, which this system's
// configuration does not name. How Crc and Size are written is checked
// when the TIC is read. What needs the configuration (the area, the sender,
// its password) or the file comes after these.
std::optional<BadTic> checkReceivedTic(const ReceivedTic& tic, const FtnAddress& self);

}  // namespace quild::fileecho
