/*
 * Words the host's refusals for standard error. reasonText maps an error code to a phrase, while
 * notThereText builds a whole statement about a missing name, using hostPathOf to show the Linux
 * path a DOS name stands for. hostPathOf asks the disk first and works the path out folder by
 * folder only where the disk gives none.
 */
#include "driver/Reasons.h"

#include "platform/DosNames.h"

namespace quild {

using platform::DosError;

// The switch has no default, so a compiler can warn when a new DosError lacks a phrase; Other, or
// a value outside the enum, ends at the last return.
std::string_view reasonText(DosError error) {
  switch (error) {
    case DosError::None:
      return "no error";
    case DosError::FileNotFound:
      return "file not found";
    case DosError::PathNotFound:
      return "folder not found";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::SharingViolation:
      return "held by another process";
    case DosError::NoMemory:
      return "not enough memory";
    case DosError::InvalidDrive:
      return "no such drive";
    case DosError::DirectoryFull:
      return "the disk is full";
    case DosError::FileExists:
      return "another file stands there";
    case DosError::WriteProtected:
      return "a read-only file system";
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
  return "refused by the system";
}

std::string hostPathOf(platform::Disk& disk, std::string_view name) {
  const platform::FileInfo found = disk.inspect(name, false);
  // A path counts even when the inspection also reports an error, since the name may simply not
  // exist yet.
  if (!found.path.empty() || found.error == DosError::InvalidDrive) return found.path;
  // A folder of the name is missing: the path its folder has, and the rest
  // as written.
  std::string_view folder = platform::folderPart(name);
  while (!folder.empty() && platform::isSeparator(folder.back())) folder.remove_suffix(1);
  // Ends the recursion: with no folder part, or one no shorter than the name, there is nothing
  // left to climb to.
  if (folder.empty() || folder == name) return {};
  // A drive alone is its root.
  const std::string above =
      folder.back() == ':' ? disk.inspect(std::string(folder) + "\\", false).path : hostPathOf(disk, folder);
  if (above.empty()) return {};
  // With C: at /srv/bbs and no UP folder, "C:\UP\NEW\A.ZIP" climbs to "C:\" and comes back as
  // /srv/bbs/UP/NEW/A.ZIP. A root of "/" is dropped first, or the path would start with two
  // slashes.
  return (above == "/" ? "" : above) + "/" + std::string(platform::lastPart(name));
}

std::string notThereText(platform::Disk& disk, std::string_view name) {
  // C: is left out because it stands for / when unset, so it has a path to show.
  if (name.size() >= 2 && name[1] == ':' && platform::dosUpper(name[0]) != 'C' && !disk.driveMapped(name[0])) {
    const char drive = platform::dosUpper(name[0]);
    return std::string("drive ") + drive + ": is not mapped (QUILD_DRIVE_" + drive + " is not set)";
  }
  const std::string path = hostPathOf(disk, name);
  std::string text = (path.empty() ? std::string(name) : path) + " does not exist";
  if (!disk.driveMapped('C')) text += "; QUILD_DRIVE_C is not set, so C: is the root folder";
  return text;
}

}  // namespace quild
