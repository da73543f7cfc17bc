/*
 * Works out which links a received file goes on to and writes the TIC that each of them gets. The
 * text is built in passes over the received lines: first those that go on, with From and Created
 * rewritten where they stood, then the Path lines, then the Seenby addresses without repeats, and
 * Pw last. Between the links of one file only the password and the To line differ.
 */
#include "tick/ForwardedTic.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "cli/ProgramTexts.h"
#include "fileecho/UtcDate.h"
#include "platform/DosNames.h"

namespace quild::tick {

using fileecho::TicKeyword;
using fileecho::TicLine;

namespace {

void addLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

// The first word of a line, its keyword as written.
std::string_view keywordOf(const TicLine& line) {
  const std::string_view text = line.text;
  // With neither blank nor tab in the line, the search gives npos and the whole text is the
  // keyword.
  return text.substr(0, text.find_first_of(" \t"));
}

// Whether a received line goes on as it came.
bool passedOn(const TicLine& line) {
  if (line.blank()) return false;
  switch (line.keyword) {
    case TicKeyword::From:
    case TicKeyword::To:
    case TicKeyword::Created:
    case TicKeyword::Magic:
    case TicKeyword::Path:
    case TicKeyword::Seenby:
    case TicKeyword::Pw:
      return false;
    // Lines spelled Fullname arrive under this keyword too, so only the word as written tells them
    // from the ones that go on.
    case TicKeyword::Lfile:
      return !platform::sameIgnoringCase(keywordOf(line), "Fullname");
    case TicKeyword::Other:
      return !platform::sameIgnoringCase(keywordOf(line), "ReceiptRequest");
    default:
      return true;
  }
}

std::string addressText(const fileecho::TicAddress& address) {
  std::string text = formatFtnAddress(address.address);
  if (!address.domain.empty()) text += '@' + address.domain;
  return text;
}

}  // namespace

std::vector<FtnAddress> forwardTargets(const fileecho::Area& area, const fileecho::ReceivedTic& tic) {
  // Only the bare address goes into the set, so a Seenby with a domain still rules out the link.
  std::set<FtnAddress> seen;
  for (const auto& address : tic.seenby) seen.insert(address.address);
  if (tic.from) seen.insert(tic.from->address);
  std::vector<FtnAddress> targets;
  std::copy_if(area.links.begin(), area.links.end(), std::back_inserter(targets),
               [&](const FtnAddress& link) { return !seen.contains(link); });
  return targets;
}

std::string forwardedTicText(const fileecho::ReceivedTic& tic, const Forwarding& forwarding,
                             const std::string& password, const std::optional<FtnAddress>& to) {
  const std::string self = formatFtnAddress(forwarding.self);
  std::string text;
  bool fromWritten = false;
  for (const auto& line : tic.lines) {
    // The first From line is replaced, with To directly after it; a further From falls through to
    // passedOn, which drops it.
    if (line.keyword == TicKeyword::From && !fromWritten) {
      addLine(text, "From " + self);
      if (to) addLine(text, "To " + formatFtnAddress(*to));
      fromWritten = true;
    } else if (line.keyword == TicKeyword::Created && !line.blank()) {
      addLine(text, "Created by " + cli::versionLine("quild-tick"));
    } else if (passedOn(line)) {
      addLine(text, line.text);
    }
  }
  for (const auto& line : tic.lines) {
    if (line.keyword == TicKeyword::Path && !line.blank()) addLine(text, line.text);
  }
  addLine(text, "Path " + self + ' ' + std::to_string(forwarding.now) + ' ' + fileecho::utcDateText(forwarding.now));
  std::set<FtnAddress> listed;
  for (const auto& address : tic.seenby) {
    // The first mention of an address wins, its domain included: 2:5020/1@fidonet followed by
    // 2:5020/1 gives one line, with the domain.
    if (listed.insert(address.address).second) addLine(text, "Seenby " + addressText(address));
  }
  // The sender has the file, whether or not its lines say so.
  if (tic.from && listed.insert(tic.from->address).second) addLine(text, "Seenby " + addressText(*tic.from));
  if (listed.insert(forwarding.self).second) addLine(text, "Seenby " + self);
  for (const auto& target : forwarding.targets) {
    if (listed.insert(target).second) addLine(text, "Seenby " + formatFtnAddress(target));
  }
  addLine(text, "Pw " + password);
  return text;
}

}  // namespace quild::tick
