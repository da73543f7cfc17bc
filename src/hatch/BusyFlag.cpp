#include "hatch/BusyFlag.h"

#include "hatch/BusyWait.h"

namespace quild::hatch {

using platform::DosError;

DosError BusyFlag::raise() {
  platform::OpenResult flag;
  const DosError made = retryWhileBusy(host_.clock, host_.signals, DosError::FileExists, [&] {
    flag = host_.spooling.createExclusive(path_);
    return flag.error;
  });
  if (made != DosError::None) return made;
  raised_ = true;
  // The line is a courtesy to whoever finds the flag: the flag itself is what
  // counts, so a line that does not fit changes nothing.
  host_.handles.write(flag.handle, std::to_string(processId_) + " quild-hatch\n");
  host_.handles.close(flag.handle);
  return DosError::None;
}

DosError BusyFlag::lower() {
  if (!raised_) return DosError::None;
  raised_ = false;
  return host_.disk.remove(path_);
}

}  // namespace quild::hatch
