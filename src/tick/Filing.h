#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fileecho/Configuration.h"
#include "fileecho/Problem.h"
#include "fileecho/ReceivedTic.h"
#include "tick/ArrivedFile.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// An area's folder: its host path and the descriptor it is known by.
struct AreaFolder {
  std::string path;
  int handle = -1;
};

// What filing did besides the file itself, for the messages.
struct Filed {
  std::string name;                          // the name the file has in the area's folder
  std::vector<std::string> replaced;         // the files that Replaces took away
  std::optional<fileecho::Problem> listing;  // the listing's line could not be written
};

// Files the arrived file `arrived` of the inbound `inbound` into `area`
// under the TIC's File name, replacing an older file of that name in any
// letter case (whose spelling the folder keeps): on the disk, file and
// folder, before the inbound's entry goes. With `replaces`, the ordinary
// files of the area's folder that the TIC's Replaces pattern (an 8.3 name,
// "?" and "*" as DOS reads them; nothing with a folder in it) names go as
// well. Then the file's line goes into the area's listing `listing` (a
// plain name; nothing: none kept), from the TIC's Desc lines (else its first
// Ldesc), control bytes as blanks.
fileecho::Result<Filed> fileArrival(TickRoles& host, int inbound, const Arrived& arrived, const AreaFolder& area,
                                    const fileecho::ReceivedTic& tic, bool replaces,
                                    const std::optional<std::string>& listing);

// Whether the area's folder holds the TIC's file already, its Size and Crc:
// a run that ended between filing it and removing the TIC.
bool filedAlready(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic);

// The TIC's file's line in the area's listing `listing` (nothing: none kept);
// what went wrong.
std::optional<fileecho::Problem> listInArea(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic,
                                            const std::optional<std::string>& listing);

// The name the TIC's file has, or would have, in the area's folder.
std::string filedName(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic);

// The description a listing line gets from the TIC.
std::string listingDescription(const fileecho::ReceivedTic& tic);

}  // namespace quild::tick
