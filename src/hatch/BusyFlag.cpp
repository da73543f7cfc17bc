#include "hatch/BusyFlag.h"

namespace quild::hatch {

using platform::DosError;

bool leftByEndedHatch(platform::Spooling& spooling, const BusyNote& us, std::string_view note) {
  const auto holder = parseBusyNote(note);
  return holder && holder->host == noteHost(us.host) && !spooling.processRuns(holder->processId, holder->started);
}

DosError BusyFlag::raise() {
  platform::OpenResult flag = host_.spooling.createExclusive(folder_, entry_, sharing_);
  if (flag.error == DosError::FileExists) {
    const DosError removed = host_.spooling.removeStale(
        folder_, entry_, [&](std::string_view note) { return leftByEndedHatch(host_.spooling, holder_, note); });
    if (removed != DosError::None && removed != DosError::FileNotFound) return DosError::FileExists;
    flag = host_.spooling.createExclusive(folder_, entry_, sharing_);
  }
  if (flag.error != DosError::None) return flag.error;
  raised_ = true;
  // The line lets a later run tell a flag whose holder was killed: a flag
  // without it is still a flag, and only binkd's kill-old-bsy takes it.
  host_.handles.write(flag.handle, busyNoteText(holder_));
  host_.handles.close(flag.handle);
  return DosError::None;
}

DosError BusyFlag::lower() {
  if (!raised_) return DosError::None;
  raised_ = false;
  return host_.spooling.removeFile(folder_, entry_);
}

}  // namespace quild::hatch
