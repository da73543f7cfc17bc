#include "driver/BatchLock.h"

#include "runtime/DeviceErrors.h"
#include "runtime/Termination.h"
#include "runtime/FileNames.h"

namespace quild {

namespace {

using platform::DosError;

Error holdRefusal(DosError error) {
  if (platform::isCriticalError(error)) return deviceError(error);
  switch (error) {
    case DosError::PathNotFound:
    case DosError::FileNotFound:
      return Error::PathNotFound;
    case DosError::InvalidDrive:
      return Error::DeviceUnavailable;
    case DosError::NoMemory:
      return Error::OutOfMemory;
    case DosError::TooManyOpenFiles:
      return Error::TooManyFiles;
    default:
      return Error::PathFileAccessError;
  }
}

}  // namespace

BatchLock::BatchLock(RunContext& run, const Text& batchName) : host_(run.host) {
  const auto held = host_.holdFolderOf(normaliseName(batchName, host_).view());
  if (held.error == DosError::SharingViolation) {
    run.console.printText({"Another QUILD run is using ", batchName.view()});
    run.console.endLine();
    endRun(kStopped);
  }
  if (held.error != DosError::None) raise(holdRefusal(held.error));
  handle_ = held.handle;
}

BatchLock::~BatchLock() { host_.close(handle_); }

}  // namespace quild
