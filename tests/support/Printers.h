#pragma once

#include <ostream>

#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// How test failures show the program's own types.
inline void PrintTo(Int16 value, std::ostream* out) { *out << value.value(); }
inline void PrintTo(const Text& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

}  // namespace quild
