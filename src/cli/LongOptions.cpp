/*
 * Walks the words once from left to right, matching options whole and handing operands to the
 * caller's reader, which may end the walk. An unknown option does not stop it, so flags after one
 * are still set.
 */
#include "cli/LongOptions.h"

#include <algorithm>

namespace quild::cli {

namespace {

const Flag* known(std::span<const Flag> flags, std::string_view word) {
  const auto flag = std::find_if(flags.begin(), flags.end(), [&](const Flag& each) { return each.word == word; });
  return flag == flags.end() ? nullptr : &*flag;
}

}  // namespace

Reading readLongOptions(std::span<const std::string> words, std::span<const Flag> flags,
                        const OperandReader& operands) {
  Reading reading;
  const auto ask = [&](Request request) {
    if (reading.request == Request::Run) reading.request = request;
  };
  bool ended = false;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (ended || !word.starts_with("--")) {
      // With ReadOn the walk moves on by one word, however many the reader used; after TakeTheRest
      // a later --help goes unseen.
      if (operands(words.subspan(at)) == Next::TakeTheRest) break;
    } else if (word == "--") {
      ended = true;
    } else if (word == "--help") {
      ask(Request::Help);
    } else if (word == "--version") {
      ask(Request::Version);
    } else if (const Flag* flag = known(flags, word)) {
      *flag->given = true;
    } else {
      ask(Request::Usage);
      if (reading.refused.empty()) reading.refused = word;
    }
  }
  return reading;
}

}  // namespace quild::cli
