/*
 * Decides whether a TIC that was read can be acted on, and returns the first fault found or
 * nothing. The required keywords are checked first, because the name check after them uses
 * tic.file without asking whether it has a value. Last comes the search for a loop.
 */
#include "fileecho/TicChecks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

template <typename Field>
bool given(const std::optional<Field>& field) {
  return field.has_value();
}

template <typename Field>
bool given(const std::vector<Field>& field) {
  return !field.empty();
}

// "no Pw line", or "the Pw line is empty" when the keyword came without a value.
BadTic missing(const ReceivedTic& tic, TicKeyword keyword) {
  const std::string name(keywordName(keyword));
  // A keyword without a value leaves its field as unset as a missing line does, so only the lines
  // can tell the two apart.
  const bool blank = std::any_of(tic.lines.begin(), tic.lines.end(),
                                 [&](const TicLine& line) { return line.keyword == keyword && line.blank(); });
  return {blank ? "the " + name + " line is empty" : "no " + name + " line"};
}

std::optional<BadTic> firstMissing(const ReceivedTic& tic) {
  // The order here decides what is reported: a TIC without Area and Crc is said to lack Area.
  const std::pair<TicKeyword, bool> required[] = {
      {TicKeyword::Area, given(tic.area)},   {TicKeyword::File, given(tic.file)},
      {TicKeyword::Crc, given(tic.crc)},     {TicKeyword::Origin, given(tic.origin)},
      {TicKeyword::From, given(tic.from)},   {TicKeyword::Created, given(tic.created)},
      {TicKeyword::Path, given(tic.path)},   {TicKeyword::Seenby, given(tic.seenby)},
      {TicKeyword::Pw, given(tic.password)},
  };
  for (const auto& [keyword, present] : required) {
    if (!present) return missing(tic, keyword);
  }
  return std::nullopt;
}

}  // namespace

std::optional<BadTic> checkReceivedTic(const ReceivedTic& tic, const FtnAddress& self) {
  if (auto fault = firstMissing(tic)) return fault;
  if (!platform::isPlainName(*tic.file)) return BadTic{"File " + quotedValue(*tic.file) + " is not a plain 8.3 name"};
  for (const auto& line : tic.path) {
    // Only the FidoNet address is compared, so a Path line counts as this system's whatever domain
    // it names.
    if (line.address.address == self) return BadTic{"Path names this system, " + formatFtnAddress(self) + ": a loop"};
  }
  return std::nullopt;
}

}  // namespace quild::fileecho
