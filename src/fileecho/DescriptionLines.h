#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quild::fileecho {

// The texts of a TIC's description lines, without their keywords.
struct DescriptionLines {
  std::string desc;                // empty: no Desc line
  std::vector<std::string> ldesc;  // the whole description again when `desc` had to be cut
};

// The description's words, joined with single blanks, fill the Desc line so
// that "Desc ", the text and CR LF take at most 80 bytes; it is cut after the
// last word that fits, or inside a first word that is longer by itself. When
// it is cut, Ldesc lines of at most 256 bytes each (with "Ldesc " and CR LF)
// carry all of it, filled the same way, a longer word going on in pieces. A
// cut inside a word never splits a UTF-8 sequence.
DescriptionLines descriptionLines(std::string_view description);

}  // namespace quild::fileecho
