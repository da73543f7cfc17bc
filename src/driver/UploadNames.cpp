/*
 * Takes a snapshot of the upload folder, less the listing itself, and looks names up in it without
 * regard to case. Later changes in the folder do not show, so RunSequence reads it once before the
 * batch file and again afterwards.
 */
#include "driver/UploadNames.h"

#include <algorithm>

#include "platform/DosNames.h"

namespace quild {

UploadNames UploadNames::read(platform::Disk& disk, const Text& uploadDir, const Text& listName, Listing listing) {
  UploadNames folder;
  const platform::FindResult found = disk.find(uploadDir.bytes() + "*.*");
  folder.known_ = found.error == platform::DosError::None ||
                  (found.error == platform::DosError::FileNotFound && listing == Listing::Maybe);
  for (const auto& name : found.names) {
    if (!platform::sameIgnoringCase(name, listName.view())) folder.names_.addListed(name);
  }
  return folder;
}

std::optional<std::string> UploadNames::entryFor(std::string_view name) const {
  const auto spellings = names_.spellingsOf(name);
  if (spellings.empty()) return std::nullopt;
  if (std::find(spellings.begin(), spellings.end(), name) != spellings.end()) return std::string(name);
  return spellings.front();
}

// An exact spelling wins in entryFor, so the two are equal only if it is there; a missing entry
// compares unequal.
bool UploadNames::holds(std::string_view entry) const { return entryFor(entry) == entry; }

}  // namespace quild
