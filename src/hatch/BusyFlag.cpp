#include "hatch/BusyFlag.h"

namespace quild::hatch {

using platform::DosError;

DosError BusyFlag::raise() {
  const platform::OpenResult flag = host_.spooling.createExclusive(path_);
  if (flag.error != DosError::None) return flag.error;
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
