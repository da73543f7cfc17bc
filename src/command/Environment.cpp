/*
 * Keeps the variables as a flat list of "NAME=VALUE" strings. Reading and setting both go through
 * a linear search, whose result equals the list's size when nothing matches, so both test for that
 * before they touch an entry.
 */
#include "command/Environment.h"

#include <algorithm>

#include "platform/DosNames.h"

namespace quild::command {

namespace {

bool names(std::string_view entry, std::string_view name) {
  // The "=" must come right after the name, so PATH does not match "PATHEXT=.COM"; the size test
  // keeps the index in range.
  return entry.size() > name.size() && entry[name.size()] == '=' && platform::sameIgnoringCase(entry.substr(0, name.size()), name);
}

}  // namespace

Environment::Environment(std::vector<std::string> entries) : entries_(std::move(entries)) {}

std::size_t Environment::indexOf(std::string_view name) const {
  const auto entry =
      std::find_if(entries_.begin(), entries_.end(), [&](const std::string& each) { return names(each, name); });
  return static_cast<std::size_t>(entry - entries_.begin());
}

std::string Environment::value(std::string_view name) const {
  const std::size_t at = indexOf(name);
  return at == entries_.size() ? std::string() : entries_[at].substr(name.size() + 1);
}

void Environment::set(std::string_view name, std::string_view value) {
  const std::size_t at = indexOf(name);
  const bool present = at < entries_.size();
  if (value.empty()) {
    if (present) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
  std::string replacement = platform::dosUpperCase(name) + "=" + std::string(value);
  // A changed variable keeps its position in the list; a new one goes to the end.
  if (present) {
    entries_[at] = std::move(replacement);
  } else {
    entries_.push_back(std::move(replacement));
  }
}

}  // namespace quild::command
