#include "fileecho/BusyFlag.h"

namespace quild::fileecho {

using platform::DosError;

bool leftByEndedHatch(platform::Spooling& spooling, const BusyNote& us, std::string_view note) {
  const auto holder = parseBusyNote(note);
  return holder && holder->host == noteHost(us.host) && !spooling.processRuns(holder->processId, holder->started);
}

DosError BusyFlag::raise() {
  DosError made = make();
  if (made == DosError::FileExists) {
    const DosError removed = host_.spooling.removeStale(
        folder_, entry_, [&](std::string_view note) { return leftByEndedHatch(host_.spooling, holder_, note); });
    if (removed != DosError::None && removed != DosError::FileNotFound) return DosError::FileExists;
    made = make();
  }
  if (made != DosError::None) return made;
  raised_ = true;
  return DosError::None;
}

DosError BusyFlag::make() {
  // One in another letter case is the link's flag too.
  const platform::OpenResult there = host_.spooling.openToRead(folder_, entry_);
  if (there.error == DosError::None) host_.handles.close(there.handle);
  if (there.error != DosError::FileNotFound) return DosError::FileExists;
  // The note lets a later run tell a flag whose holder was killed, so the
  // flag has it before it has its name: a kill never leaves one without it,
  // which only binkd's kill-old-bsy would take.
  const platform::OpenResult flag = host_.spooling.createUnnamed(folder_, sharing_);
  if (flag.error != DosError::None) return flag.error;
  const std::string note = busyNoteText(holder_);
  const platform::IoResult put = host_.handles.write(flag.handle, note);
  DosError error = put.error == DosError::None && put.count != note.size() ? DosError::DirectoryFull : put.error;
  if (error == DosError::None) error = host_.spooling.nameFile(flag.handle, folder_, entry_);
  if (error != DosError::None) {
    host_.spooling.discardUnnamed(flag.handle);
    return error;
  }
  host_.handles.close(flag.handle);
  return DosError::None;
}

DosError BusyFlag::lower() {
  if (!raised_) return DosError::None;
  raised_ = false;
  return host_.spooling.removeFile(folder_, entry_);
}

}  // namespace quild::fileecho
