#include "text/WordSplitter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "process/Termination.h"

namespace quild {

namespace {

constexpr Location at(std::uint16_t statement) { return {Module::Parser, statement}; }
constexpr char kBlank = ' ';

// Opens the next slot, emptied, or stops the run when the table has none.
void openSlot(Int16& wordCount, WordTable& words) {
  ++wordCount;
  if (wordCount.value() >= WordTable::kSlots) raise(Error::SubscriptOutOfRange);
  words[wordCount.value()].clear();
}

constexpr std::uint64_t kBlanks = 0x2020202020202020;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;

std::uint64_t wordAt(const char* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

// Eight codes at a time: the first blank from `from` on, or `last`.
const char* nextBlank(const char* from, const char* last) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; last - from >= 8; from += 8) {
      const std::uint64_t other = wordAt(from) ^ kBlanks;
      // The top bit of each code that is zero, exactly: no carry crosses codes.
      if (const std::uint64_t zero = ~(((other & kLows) + kLows) | other) & ~kLows; zero != 0) {
        return from + std::countr_zero(zero) / 8;
      }
    }
  }
  while (from != last && *from != kBlank) ++from;
  return from;
}

// The first code other than a blank from `from` on, or `last`.
const char* nextOther(const char* from, const char* last) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; last - from >= 8; from += 8) {
      if (const std::uint64_t other = wordAt(from) ^ kBlanks; other != 0) return from + std::countr_zero(other) / 8;
    }
  }
  while (from != last && *from == kBlank) ++from;
  return from;
}

}  // namespace

// Character by character this is: a non-blank opens slot 1 if none is open and
// joins the open slot; a blank after a word opens the next slot. A whole run of
// non-blanks therefore joins one slot at once, and a run of blanks opens at
// most one; the slots keep their storage from line to line.
void splitWords(RunContext& run, Text& line, Int16& wordCount, WordTable& words) {
  checkBreak(run, at(1));
  const char* const last = line.view().data() + line.size();
  wordCount = Int16(0);
  bool afterWord = true;
  for (const char* from = line.view().data(); from != last;) {
    checkBreak(run, at(2));
    if (*from != kBlank) {
      const char* const end = nextBlank(from, last);
      if (wordCount == Int16(0)) openSlot(wordCount, words);
      words[wordCount.value()].append(std::string_view(from, static_cast<std::size_t>(end - from)));
      afterWord = true;
      from = end;
    } else {
      if (afterWord) openSlot(wordCount, words);
      afterWord = false;
      from = nextOther(from, last);
    }
  }
  checkBreak(run, at(3));
  line.clear();
}

}  // namespace quild
