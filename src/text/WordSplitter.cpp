#include "text/WordSplitter.h"

#include "process/Termination.h"

namespace quild {

namespace {

constexpr Location at(std::uint16_t statement) { return {Module::Parser, statement}; }

// Opens the next slot, emptied, or stops the run when the table has none.
void openSlot(Int16& wordCount, WordTable& words) {
  ++wordCount;
  if (wordCount.value() >= WordTable::kSlots) raise(Error::SubscriptOutOfRange);
  words[wordCount.value()].clear();
}

}  // namespace

void splitWords(RunContext& run, Text& line, Int16& wordCount, WordTable& words) {
  checkBreak(run, at(1));
  const std::size_t length = line.size();
  wordCount = Int16(0);
  bool afterWord = true;
  for (std::size_t position = 0; position < length; ++position) {
    checkBreak(run, at(2));
    const char c = static_cast<char>(line.at(position));
    if (c != ' ') {
      afterWord = true;
      if (wordCount == Int16(0)) openSlot(wordCount, words);
      words[wordCount.value()].append(c);
    } else if (afterWord) {
      openSlot(wordCount, words);
      afterWord = false;
    }
  }
  checkBreak(run, at(3));
  line.clear();
}

}  // namespace quild
