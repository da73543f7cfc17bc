#include "runtime/FileProbe.h"

#include "runtime/DeviceErrors.h"

namespace quild {

namespace {

using platform::DosError;

// A file that is there but cannot be read is not the same as no file: the
// run must not end as if there were nothing to do.
Error refusal(DosError error) {
  if (platform::isCriticalError(error)) return deviceError(error);
  switch (error) {
    case DosError::SharingViolation:
      return Error::PermissionDenied;
    case DosError::TooManyOpenFiles:
      return Error::TooManyFiles;
    case DosError::NoMemory:
      return Error::OutOfMemory;
    default:
      return Error::PathFileAccessError;
  }
}

bool absent(DosError error) {
  return error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::InvalidDrive;
}

}  // namespace

void fileExists(platform::Host& host, const Text& name, Int16& found) {
  const std::string_view view = name.view();
  const std::string_view given = view.substr(0, view.find('\0'));
  if (given.empty()) {
    found = Int16(0);
    return;
  }
  const auto opened = host.open(given);
  if (absent(opened.error)) {
    found = Int16(0);
    return;
  }
  if (opened.error != DosError::None) raise(refusal(opened.error));
  host.close(opened.handle);
  found = Int16(-1);
}

}  // namespace quild
