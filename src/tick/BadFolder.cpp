#include "tick/BadFolder.h"

#include "fileecho/Reasons.h"

namespace quild::tick {

using fileecho::Problem;
using platform::DosError;

namespace {

constexpr int kMostSuffixes = 1000;

std::optional<Problem> failed(const std::string& what, DosError error) {
  return Problem{"cannot move " + what + " to the bad folder (" + fileecho::reasonText(error) + ")"};
}

// The entry moved under the first free name; that name, or why not.
fileecho::Result<std::string> moveFree(TickRoles& host, int inbound, int bad, const OpenEntry& entry) {
  for (int suffix = 0; suffix < kMostSuffixes; ++suffix) {
    const std::string name = suffix == 0 ? entry.name : entry.name + "." + std::to_string(suffix);
    const platform::PlaceResult placed = host.folders.place(entry.file.handle, inbound, entry.name, bad, name, false);
    if (placed.error == DosError::FileExists) continue;
    if (placed.error != DosError::None) return *failed(entry.name, placed.error);
    if (placed.placing == platform::Placing::Copied) {
      if (const DosError synced = host.folders.syncFolder(bad); synced != DosError::None) {
        return *failed(entry.name, synced);
      }
      host.folders.removeEntry(inbound, entry.name, entry.file.id);
    }
    return name;
  }
  return *failed(entry.name, DosError::FileExists);
}

// Whether anything, a link included, has the name `name` in `folder`; a
// name taken meanwhile is found when the TIC is put there.
bool taken(TickRoles& host, int folder, const std::string& name) {
  return host.folders.entryKind(folder, name) != platform::FileKind::Missing;
}

// The note `name` with the reason, on the disk; FileExists when the name is
// taken. `made` is the note's file.
DosError writeNote(TickRoles& host, int bad, const std::string& name, const std::string& reason,
                   platform::FileId& note) {
  const platform::OpenResult made = host.folders.createEntry(bad, name);
  if (made.error != DosError::None) return made.error;
  note = made.id;
  const std::string line = reason + "\n";
  const platform::IoResult written = host.queue.handles.write(made.handle, line);
  DosError error = written.error;
  if (error == DosError::None && written.count != line.size()) error = DosError::DirectoryFull;
  if (error == DosError::None) error = host.queue.handles.sync(made.handle);
  host.queue.handles.close(made.handle);
  return error;
}

}  // namespace

std::optional<Problem> moveToBad(TickRoles& host, int inbound, int bad, const OpenEntry& tic,
                                 const std::optional<OpenEntry>& file, const std::string& reason) {
  if (file) {
    const auto moved = moveFree(host, inbound, bad, *file);
    if (const auto* problem = std::get_if<Problem>(&moved)) return *problem;
  }
  // The note first, under the name the TIC will take, so that a TIC in the
  // bad folder never stands there without its reason.
  for (int suffix = 0; suffix < kMostSuffixes; ++suffix) {
    const std::string name = suffix == 0 ? tic.name : tic.name + "." + std::to_string(suffix);
    if (taken(host, bad, name)) continue;
    // A note without its TIC is what a run that was killed before it moved
    // the TIC left: this one takes its place.
    const platform::OpenResult orphan = host.folders.openEntry(bad, name + ".why");
    if (orphan.error == DosError::None) {
      host.queue.handles.close(orphan.handle);
      host.folders.removeEntry(bad, name + ".why", orphan.id);
    }
    platform::FileId note;
    const DosError noted = writeNote(host, bad, name + ".why", reason, note);
    if (noted == DosError::FileExists) continue;
    if (noted != DosError::None) {
      host.folders.removeEntry(bad, name + ".why", note);
      return failed("the note " + name + ".why", noted);
    }
    const platform::PlaceResult placed = host.folders.place(tic.file.handle, inbound, tic.name, bad, name, false);
    if (placed.error == DosError::FileExists) {
      host.folders.removeEntry(bad, name + ".why", note);
      continue;
    }
    if (placed.error != DosError::None) {
      host.folders.removeEntry(bad, name + ".why", note);
      return failed(tic.name, placed.error);
    }
    if (const DosError synced = host.folders.syncFolder(bad); synced != DosError::None) return failed(tic.name, synced);
    if (placed.placing == platform::Placing::Copied) host.folders.removeEntry(inbound, tic.name, tic.file.id);
    if (const DosError synced = host.folders.syncFolder(inbound); synced != DosError::None) {
      return failed(tic.name, synced);
    }
    return std::nullopt;
  }
  return failed(tic.name, DosError::FileExists);
}

}  // namespace quild::tick
