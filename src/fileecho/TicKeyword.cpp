/*
 * Translates between the words of TIC lines and their keywords, in both directions from one table.
 * Both searches go from the top and take the first match.
 */
#include "fileecho/TicKeyword.h"

#include <array>
#include <utility>

#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

// Lfile must stand before Fullname: both words read as the same keyword, but keywordName gives the
// first row's spelling. The count must match the rows, since a larger one would add a row that
// pairs an empty spelling with Area.
constexpr std::array<std::pair<std::string_view, TicKeyword>, 19> kSpellings{{
    {"Area", TicKeyword::Area},
    {"Areadesc", TicKeyword::Areadesc},
    {"Origin", TicKeyword::Origin},
    {"From", TicKeyword::From},
    {"To", TicKeyword::To},
    {"File", TicKeyword::File},
    {"Lfile", TicKeyword::Lfile},
    {"Fullname", TicKeyword::Lfile},
    {"Size", TicKeyword::Size},
    {"Date", TicKeyword::Date},
    {"Desc", TicKeyword::Desc},
    {"Ldesc", TicKeyword::Ldesc},
    {"Created", TicKeyword::Created},
    {"Magic", TicKeyword::Magic},
    {"Replaces", TicKeyword::Replaces},
    {"Crc", TicKeyword::Crc},
    {"Path", TicKeyword::Path},
    {"Seenby", TicKeyword::Seenby},
    {"Pw", TicKeyword::Pw},
}};

}  // namespace

TicKeyword ticKeyword(std::string_view word) {
  for (const auto& [spelling, keyword] : kSpellings) {
    if (platform::sameIgnoringCase(word, spelling)) return keyword;
  }
  return TicKeyword::Other;
}

std::string_view keywordName(TicKeyword keyword) {
  for (const auto& [spelling, named] : kSpellings) {
    if (named == keyword) return spelling;
  }
  // Other has no row, so it ends here.
  return {};
}

}  // namespace quild::fileecho
