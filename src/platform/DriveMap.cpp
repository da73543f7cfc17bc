/*
 * Translates between drive letters and host folders by comparing text. A letter's distance from A
 * indexes two arrays: roots_ holds the drive's folder, if any, and named_ whether a variable set
 * it. The comparisons rely on folders being stored without a trailing slash, except for the root
 * itself.
 */
#include "platform/DriveMap.h"

#include "platform/DosNames.h"

namespace quild::platform {

namespace {

constexpr std::string_view kPrefix = "QUILD_DRIVE_";

bool holds(std::string_view folder, std::string_view path) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  // The folder must end at a slash or at the path's end, so "/srv/dl" holds "/srv/dl/a" but not
  // "/srv/dlx".
  return path.substr(0, folder.size()) == folder &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::optional<char> DriveMap::driveVariableLetter(std::string_view entry) {
  if (entry.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  // The size test comes first so that both indexes stay inside the entry; exactly one character
  // may stand before the equals sign.
  if (entry.size() < kPrefix.size() + 2 || entry[kPrefix.size() + 1] != '=') return std::nullopt;
  const char letter = dosUpper(entry[kPrefix.size()]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

std::string DriveMap::withoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> DriveMap::root(char letter) const {
  letter = dosUpper(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return roots_[static_cast<std::size_t>(letter - 'A')];
}

bool DriveMap::named(char letter) const {
  letter = dosUpper(letter);
  return letter >= 'A' && letter <= 'Z' && named_[static_cast<std::size_t>(letter - 'A')];
}

std::optional<char> DriveMap::driveHolding(std::string_view hostDirectory) const {
  std::optional<char> best;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const auto& folder = roots_[i];
    if (!folder || !holds(*folder, hostDirectory)) continue;
    // The root counts as 0 and so loses to a deeper folder: with C: at "/" and D: at "/srv",
    // "/srv/dl" gives D. On a tie the earlier letter stays.
    const std::size_t length = *folder == "/" ? 0 : folder->size();
    if (!best || length > bestLength) {
      best = static_cast<char>('A' + i);
      bestLength = length;
    }
  }
  return best;
}

std::string DriveMap::relativeOnDrive(char letter, std::string_view hostDirectory) const {
  const auto folder = root(letter);
  // A directory outside the drive also gives an empty text, the same as the drive's root.
  if (!folder || !holds(*folder, hostDirectory)) return {};
  // With the folder "/srv", "/srv/dl/new" leaves "/dl/new", which ends as "DL\NEW".
  std::string rest(hostDirectory.substr(*folder == "/" ? 1 : folder->size()));
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  for (char& c : rest) {
    if (c == '/') c = '\\';
    c = dosUpper(c);
  }
  return rest;
}

}  // namespace quild::platform
