#include "runtime/WordSplitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/ByteBlocks.h"
#include "runtime/Termination.h"

namespace quild {

namespace {

constexpr char kBlank = ' ';

}  // namespace

// Character by character this is: a non-blank opens slot 1 if none is open and
// joins the open slot; a blank after a word opens the next slot. So the slots
// hold the line's words in turn, and a line that ends in a blank opens one
// more, left empty; the other slots keep what they held. A 51st slot cannot
// be opened: the run stops with slots 1 to 50 filled. The slots keep their
// storage from line to line.
//
// The line is taken 64 bytes at a time, as one bit a byte: a word begins at
// a byte that is no blank after one that is (or at the start), and is as long
// as the ones that follow. The line's storage reaches past its end, so the
// last block is read whole and the bits past the end dropped.
void splitWords(RunContext& run, Text& line, Int16& wordCount, WordTable& words) {
  static_assert(kSlack >= 64);
  checkBreak(run, ParserStatement::TakeLine);
  const PaddedPart codes = line.part();
  int count = 0;
  // Opens the next slot, holding the word from `start` to `end`; inline,
  // since it is called for every word from three places.
  const auto fill = [&](std::size_t start, std::size_t end) __attribute__((always_inline)) {
    checkBreak(run, ParserStatement::OpenSlot);
    if (++count == WordTable::kSlots) {
      wordCount = Int16(WordTable::kSlots);
      raise(Error::SubscriptOutOfRange);
    }
    words[count].assign(codes.substr(start, end - start));
  };
  std::size_t open = 0;  // where the word that goes on past a block began
  bool goesOn = false;
  for (std::size_t block = 0; block < codes.size(); block += 64) {
    const std::size_t size = std::min<std::size_t>(64, codes.size() - block);
    const std::uint64_t blank = bitsOf64(codes.substr(block), [](CodeBlock codes) { return codes == kBlank; });
    std::uint64_t word = ~blank & firstBits(size);
    if (goesOn) {
      const int length = std::countr_one(word);
      if (length == 64) continue;
      fill(open, block + static_cast<std::size_t>(length));
      goesOn = false;
      word &= ~std::uint64_t{0} << length;
    }
    for (std::uint64_t starts = word & ~(word << 1); starts != 0; starts &= starts - 1) {
      const int start = std::countr_zero(starts);
      const int length = std::countr_one(word >> start);
      if (start + length == 64) {
        open = block + static_cast<std::size_t>(start);
        goesOn = true;
        break;
      }
      fill(block + static_cast<std::size_t>(start), block + static_cast<std::size_t>(start + length));
    }
  }
  if (goesOn) fill(open, codes.size());
  if (!codes.empty() && codes.view().back() == kBlank) {
    checkBreak(run, ParserStatement::OpenSlot);
    if (++count == WordTable::kSlots) {
      wordCount = Int16(WordTable::kSlots);
      raise(Error::SubscriptOutOfRange);
    }
    words[count].clear();
  }
  wordCount = Int16(static_cast<std::int16_t>(count));
  checkBreak(run, ParserStatement::EmptyLine);
  line.clear();
}

}  // namespace quild
