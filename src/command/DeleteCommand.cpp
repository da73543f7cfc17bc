/*
 * Deletes the files one pattern matches. The matches are listed first; each is then reported to
 * the session's unit, checked against the holds and, when nothing holds it, removed. A refusal for
 * one match does not stop the others, while a bad drive, no match or a wrong count of words ends
 * the command before anything is deleted.
 */
#include "command/DeleteCommand.h"

#include <optional>
#include <string>

#include "command/DosNames.h"
#include "command/Words.h"
#include "platform/DosNames.h"

namespace quild::command {

namespace {

using platform::DosError;

void deleteMatches(Session& session, std::string_view pattern) {
  const platform::FindResult found = session.host.disk.find(pattern);
  if (found.error == DosError::InvalidDrive) {
    session.refuse("Invalid drive");
    return;
  }
  if (found.names.empty()) {
    session.refuse("File not found");
    return;
  }
  // No separator is added when a found name is joined on below, so the folder part must bring its
  // own.
  const std::string_view folder = folderPart(pattern);
  for (const auto& name : found.names) {
    const std::string match = std::string(folder) + name;
    const platform::FileInfo file = session.host.disk.inspect(match, false);
    // The unit is told before the checks, so it also hears of a match that stays.
    session.unit.deleting(match, file.error == DosError::None ? std::optional(file.id) : std::nullopt);
    if (file.error != DosError::None) {
      // Whether it is a file whose copy failed cannot be told; it stays.
      session.refuse(file.error == DosError::FileNotFound ? "File not found" : "Access denied");
      continue;
    }
    // The file's id finds a hold that was placed under another name; the name as matched is the
    // fallback.
    const CopyHold* held = session.holds.find(file.id);
    if (!held) held = session.holds.find(match);
    if (held) {
      session.failed = true;
      session.warn(match + " kept: " + held->why);
      continue;
    }
    const DosError removed = session.host.disk.remove(match);
    if (removed != DosError::None) session.refuse(removed == DosError::FileNotFound ? "File not found" : "Access denied");
  }
}

}  // namespace

void deleteCommand(Session& session, std::string_view tail) {
  const auto words = splitWords(tail);
  if (words.size() == 1) {
    deleteMatches(session, words[0]);
  } else {
    session.refuse(words.empty() ? "Required parameter missing" : "Too many parameters");
  }
}

}  // namespace quild::command
