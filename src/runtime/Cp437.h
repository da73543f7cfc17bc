#pragma once

#include "runtime/ConsoleSink.h"

namespace quild {

// The glyph that the screen of code page 437 shows for a character code:
// printable ASCII as itself, the graphic symbols for the control codes and
// for 7Fh, and the accented letters, box and block pieces and mathematical
// signs for 80h to FFh. 00h shows as a blank.
char32_t cp437Glyph(unsigned char code);

// Appends the bytes that show `code` on a terminal: the glyph in UTF-8 when
// the terminal speaks it, otherwise the code itself where that is safe.
void appendCp437(unsigned char code, bool utf8, ConsoleBytes& out);

}  // namespace quild
