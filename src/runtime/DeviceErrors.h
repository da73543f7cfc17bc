#pragma once

#include "platform/Host.h"
#include "runtime/Failure.h"

namespace quild {

// A critical error that the host reported during a file operation: never put
// to the user as a question, it ends the run with one of these errors, tested
// in this order.
constexpr Error deviceError(platform::DosError error) {
  using platform::DosError;
  switch (error) {
    case DosError::SharingViolation:
    case DosError::WriteProtected:
      return Error::PermissionDenied;
    case DosError::InvalidUnit:
      return Error::DeviceUnavailable;
    case DosError::OutOfPaper:
      return Error::OutOfPaper;
    case DosError::WriteFault:
      return Error::DeviceFault;
    case DosError::DriveNotReady:
      return Error::DiskNotReady;
    case DosError::MediaUnknown:
      return Error::DiskMediaError;
    case DosError::DeviceNotReady:
      return Error::DeviceTimeout;
    default:
      return Error::DeviceIoError;
  }
}

}  // namespace quild
