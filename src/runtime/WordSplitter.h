#pragma once

#include <array>

#include "runtime/RunContext.h"
#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// The run's one table of words: slots 0 to 50, filled from slot 1 up and never
// cleared as a whole, so slots above a line's count keep what longer lines
// left there.
class WordTable {
 public:
  static constexpr int kSlots = 51;
  const Text& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  Text& operator[](int slot) { return slots_[static_cast<std::size_t>(slot)]; }

 private:
  std::array<Text, kSlots> slots_;
};

// Module PARSER: splits `line` at blanks into `words` (slot 1 up), writes the
// count and empties the line. Opening a 51st slot is "Subscript out of range".
void splitWords(RunContext& run, Text& line, Int16& wordCount, WordTable& words);

}  // namespace quild
