/*
 * Maps each host error to a short lower-case phrase that callers set inside a longer message. The
 * five device errors share one phrase, so a message cannot tell them apart.
 */
#include "fileecho/Reasons.h"

namespace quild::fileecho {

using platform::DosError;

std::string reasonText(DosError error) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new one.
  switch (error) {
    case DosError::None:
      return "no error";
    case DosError::FileNotFound:
      return "file not found";
    case DosError::PathNotFound:
      return "path not found";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::SharingViolation:
      return "held by another process";
    case DosError::NoMemory:
      return "not enough memory";
    case DosError::InvalidDrive:
      return "no such drive: map it with QUILD_DRIVE_<letter>";
    case DosError::DirectoryFull:
      return "the disk is full";
    case DosError::FileExists:
      return "file exists";
    case DosError::WriteProtected:
      return "the disk is write-protected";
    case DosError::InvalidUnit:
    case DosError::DriveNotReady:
    case DosError::MediaUnknown:
    case DosError::DeviceNotReady:
    case DosError::OutOfPaper:
      return "device not ready";
    case DosError::WriteFault:
      return "write fault";
    case DosError::GeneralFailure:
      return "input/output error";
    case DosError::Other:
      break;
  }
  // Reached for Other and for a value that no case names, so the function returns a text whatever
  // it is given.
  return "refused by the system";
}

}  // namespace quild::fileecho
