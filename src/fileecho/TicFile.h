#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

// What every TIC of one hatch says, whichever link it is for.
struct Hatch {
  std::string area;
  std::optional<std::string> areaDescription;
  FtnAddress origin;     // this system: Origin, From, Path and the first Seenby
  std::string fileName;  // as it stands on disk, the name the mailer sends
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix time; before 1970, no Date line
  std::string description;
  std::uint32_t crc = 0;
  std::int64_t now = 0;               // Unix time of the hatch
  std::vector<FtnAddress> downlinks;  // every link of the area, each a Seenby line
};

// The TIC's bytes for the link whose password is `password`, with a To line
// naming `to` when there is one, CR LF after every line, in this order: Area,
// Areadesc, Origin, From, To, File, Size, Date, Desc, Ldesc..., Created, Crc,
// Path, Seenby..., Pw. The values go in as they are, so each is checked where
// it comes from: the file's name on disk is a plain 8.3 name (readDataFile),
// and the tag, the area's description and the password are words of the
// configuration; the description's words are split again here.
std::string ticText(const Hatch& hatch, const std::string& password, const std::optional<FtnAddress>& to);

}  // namespace quild::fileecho
