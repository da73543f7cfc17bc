#include "runtime/FileProbe.h"

#include "runtime/Failure.h"

namespace quild {

// Only a name that leads to no file is answered with "not there"; a file that
// is there but cannot be read stops the run, which must not end as if there
// were nothing to do.
void fileExists(platform::Disk& disk, platform::Handles& handles, const Text& name, Int16& found) {
  const std::string_view view = name.view();
  const std::string_view given = view.substr(0, view.find('\0'));
  if (given.empty()) {
    found = Int16(0);
    return;
  }
  const auto opened = disk.open(given);
  if (opened.error != platform::DosError::None) {
    if (const auto failure = failureFor(Operation::Probe, opened.error)) raise(*failure);
    found = Int16(0);
    return;
  }
  handles.close(opened.handle);
  found = Int16(-1);
}

}  // namespace quild
