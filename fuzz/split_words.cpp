// splitWords over an arbitrary line of up to 32,767 characters, checked
// against the closed form: the words are the maximal runs of non-blanks, one
// more empty slot when the line ends in a blank, and a 51st slot stops the run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;
using fuzz::runsOfNonBlanks;

namespace {

// What an earlier, longer line left in a slot.
Text leftOver(int slot) { return Text("left over " + std::to_string(slot)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size > Text::kMaxLength) return 0;
  const std::string_view given(reinterpret_cast<const char*>(input), size);
  RunContext run(fuzz::ScratchDrive::instance().roles(), {}, {});
  WordTable words;
  for (int slot = 0; slot < WordTable::kSlots; ++slot) words[slot] = leftOver(slot);

  Text line(given);
  Int16 count(-7);
  const int failure = failureOf([&] { splitWords(run, line, count, words); });

  const auto runs = runsOfNonBlanks(given);
  const bool endsInBlank = !given.empty() && given.back() == ' ';
  const std::size_t slotsOpened = runs.size() + (endsInBlank ? 1 : 0);
  promise(words[0] == leftOver(0), "slot 0 is never written");

  if (failure != 0) {
    promise(failure == 9, "splitWords fails only with 9");
    promise(slotsOpened > 50, "9 only when a 51st slot is opened");
    promise(run.location.module() == Module::Parser, "9 is a failure of module PARSER");
    for (int slot = 1; slot <= 50; ++slot) {
      promise(words[slot].view() == runs[static_cast<std::size_t>(slot) - 1], "at 9 slots 1 to 50 hold the first 50 words");
    }
    return 0;
  }
  promise(slotsOpened <= 50, "a line that opens a 51st slot fails with 9");
  promise(count.value() == static_cast<int>(slotsOpened), "the count is the words plus one for a trailing blank");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    promise(words[static_cast<int>(i) + 1].view() == runs[i], "the slots hold the maximal runs of non-blanks");
  }
  if (endsInBlank) promise(words[count.value()].empty(), "a trailing blank leaves the last slot empty");
  for (int slot = count.value() + 1; slot < WordTable::kSlots; ++slot) {
    promise(words[slot] == leftOver(slot), "slots above the count keep what they held");
  }
  promise(line.empty(), "the line is emptied");
  return 0;
}
