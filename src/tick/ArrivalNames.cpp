/*
 * Compares names from the inbound with what a TIC announces, by name alone and in any letter case,
 * without opening an entry.
 */
#include "tick/ArrivalNames.h"

#include "platform/DosNames.h"

namespace quild::tick {

namespace {

bool endsIgnoringCase(std::string_view entry, std::string_view end) {
  // The entry must be longer than the ending, so a bare ".tic" does not count.
  return entry.size() > end.size() && platform::sameIgnoringCase(entry.substr(entry.size() - end.size()), end);
}

}  // namespace

bool mayBeTheFile(std::string_view entry, std::string_view file) {
  if (file.empty() || entry.size() < file.size()) return false;
  if (!platform::sameIgnoringCase(entry.substr(0, file.size()), file)) return false;
  const std::string_view rest = entry.substr(file.size());
  if (rest.empty()) return true;
  // At least one digit must follow the dot: "GAME.ZIP.12" passes, "GAME.ZIP." and "GAME.ZIP.1a" do
  // not.
  return rest.size() >= 2 && rest.front() == '.' && rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

bool isTicName(std::string_view entry) { return endsIgnoringCase(entry, ".tic"); }

}  // namespace quild::tick
