#include "runtime/FileRemoval.h"

#include "runtime/DeviceErrors.h"
#include "runtime/FileNames.h"

namespace quild {

namespace {

using platform::DosError;

Error searchRefusal(DosError error) {
  if (platform::isCriticalError(error)) return deviceError(error);
  return error == DosError::InvalidDrive ? Error::DeviceUnavailable : Error::FileNotFound;
}

Error deleteRefusal(DosError error) {
  if (platform::isCriticalError(error)) return deviceError(error);
  return error == DosError::AccessDenied ? Error::PathFileAccessError : Error::FileNotFound;
}

}  // namespace

void removeFile(RunContext& run, const Text& pattern) {
  const Text completed = normaliseName(pattern, run.host);
  const auto found = run.host.find(completed.view());
  if (found.error != DosError::None) raise(searchRefusal(found.error));
  const std::string_view folder = platform::folderPart(completed.view());
  for (const auto& name : found.names) {
    // The match as the disk spells it, so that the deletion takes this very
    // file; open files go by their normalised names.
    const Text match = concat(Text(folder), Text(name));
    if (run.files.holdsOpen(upperCase(match))) raise(Error::FileAlreadyOpen);
    const DosError removed = run.host.remove(match.view());
    if (removed != DosError::None) raise(deleteRefusal(removed));
  }
}

}  // namespace quild
