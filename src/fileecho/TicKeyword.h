#pragma once

#include <string_view>

namespace quild::fileecho {

// The keywords of a TIC line that the file-echo programs read. Any other
// word is Other: such a line is passed on as it came.
enum class TicKeyword {
  Area,
  Areadesc,
  Origin,
  From,
  To,
  File,
  Lfile,  // also written Fullname
  Size,
  Date,
  Desc,
  Ldesc,
  Created,
  Magic,
  Replaces,
  Crc,
  Path,
  Seenby,
  Pw,
  Other,
};

// The keyword `word` names, in any letter case.
TicKeyword ticKeyword(std::string_view word);

// Its usual spelling ("Area", "Crc", "Lfile"); "" for Other.
std::string_view keywordName(TicKeyword keyword);

}  // namespace quild::fileecho
