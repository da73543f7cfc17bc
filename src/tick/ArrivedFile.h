#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fileecho/BadTic.h"
#include "fileecho/ReceivedTic.h"
#include "platform/Folders.h"
#include "platform/Handles.h"
#include "tick/OpenEntry.h"

namespace quild::tick {

// The file a TIC announces, found in the inbound (GAME.ZIP, or GAME.ZIP.1)
// and open for reading.
using Arrived = OpenEntry;

// Not there yet, or not whole yet: a later run looks again.
struct NotYet {
  bool partly = false;  // an entry of the name is there, smaller than Size
};

// What makes the TIC bad, and the inbound's entry that goes with it to the
// bad folder, when one of the file's name is there.
struct WrongArrival {
  fileecho::BadTic reason;
  std::optional<std::string> entry;
};

// An entry that may be the file cannot be read now: a problem of the run,
// not of the TIC, which stays for a later run.
struct Unreadable {
  std::string reason;
};

using Arrival = std::variant<Arrived, NotYet, WrongArrival, Unreadable>;

// Finds the file `tic` announces among `names`, the entries of the inbound
// `folder`: an entry that may be it by its name (see ArrivalNames.h), is an
// ordinary file, and has the TIC's Size and Crc; the entry of the name
// itself is looked at first. When none does, an entry smaller than Size
// means the file is still coming; otherwise an entry of the name that is no
// ordinary file, or whose size or Crc differs, makes the TIC bad; no entry
// at all, that it has not come yet. An entry that may be it but cannot be
// opened or read is Unreadable.
Arrival findArrival(platform::Folders& folders, platform::Handles& handles, int folder,
                    const std::vector<std::string>& names, const fileecho::ReceivedTic& tic);

// The Crc of the open file `handle` from its start; nothing when a read fails.
std::optional<std::uint32_t> fileCrc(platform::Handles& handles, int handle);

}  // namespace quild::tick
