#pragma once

#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// Reads a number from the start of a text, decimal or radix form; the
// number ends at the first character that cannot continue it. Ends the run
// with "Overflow" when the value is too large for a double and with
// "Type mismatch" when a "%" or "&" type mark follows a number that is not an
// integer of the required range.
double readNumber(const Text& text);

// Rounds to the nearest integer, halfway cases to the even one, and ends the
// run with "Overflow" when the rounded value is outside -32,768 to 32,767.
Int16 roundToInt16(double value);

}  // namespace quild
