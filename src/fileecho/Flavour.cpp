/*
 * Turns flavours into words and flow file extensions and back, all from one table, so that a new
 * flavour needs one new row here.
 */
#include "fileecho/Flavour.h"

#include <array>

#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

struct FlavourName {
  Flavour flavour;
  std::string_view keyword;
  std::string_view extension;
};

// Rows must stand in the order of the enum, whose value is the index: Hold is 2 and finds the
// third row, ".hlo".
constexpr std::array<FlavourName, 5> kFlavours{{
    {Flavour::Normal, "normal", ".flo"},
    {Flavour::Crash, "crash", ".clo"},
    {Flavour::Hold, "hold", ".hlo"},
    {Flavour::Direct, "direct", ".dlo"},
    {Flavour::Immediate, "immediate", ".ilo"},
}};

}  // namespace

std::optional<Flavour> parseFlavour(std::string_view word) {
  for (const auto& entry : kFlavours) {
    if (platform::sameIgnoringCase(word, entry.keyword)) return entry.flavour;
  }
  return std::nullopt;
}

std::string_view flavourName(Flavour flavour) { return kFlavours[static_cast<std::size_t>(flavour)].keyword; }

std::string_view flowExtension(Flavour flavour) { return kFlavours[static_cast<std::size_t>(flavour)].extension; }

}  // namespace quild::fileecho
