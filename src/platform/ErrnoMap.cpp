/*
 * Folds host errno values into the smaller set of DOS errors with one switch; several causes share
 * a result, so the errno cannot be recovered from it.
 */
#include "platform/ErrnoMap.h"

#include <cerrno>

namespace quild::platform {

DosError errnoToDos(int error) {
  switch (error) {
    // ENOENT also comes when a folder on the way is missing, so FileNotFound does not prove that
    // the folder exists.
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EOVERFLOW:  // a file too large for this build to handle
      return DosError::AccessDenied;
    case EEXIST:
      return DosError::FileExists;
    case ETXTBSY:
    case EBUSY:
      return DosError::SharingViolation;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case ENOMEM:
    case EAGAIN:
      return DosError::NoMemory;
    case ENOSPC:
    case EDQUOT:
      return DosError::DirectoryFull;
    case EROFS:
      return DosError::WriteProtected;
    case ENXIO:
    case ENODEV:
      return DosError::DeviceNotReady;
    case EIO:
      return DosError::GeneralFailure;
    // Zero lands here too, so this is for use only after a failed call.
    default:
      return DosError::Other;
  }
}

}  // namespace quild::platform
