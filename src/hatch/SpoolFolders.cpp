#include "hatch/SpoolFolders.h"

#include "hatch/DataFile.h"
#include "hatch/Reasons.h"

namespace quild::hatch {

namespace {

using platform::DosError;

// The host path of the folder that `name` (a statement's value) names; `what`
// says which folder it is in the problem.
Result<std::string> writableFolder(platform::Disk& disk, const std::string& name, const std::string& what,
                                   const std::string& user) {
  const platform::Permissions found = disk.permissions(name);
  if (found.error != DosError::None) {
    return Problem{what + " " + name + " cannot be found (" + reasonText(found.error) + ")"};
  }
  if (found.kind != platform::FileKind::Folder) return Problem{what + " " + name + " is not a folder"};
  std::string path = found.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!listablePath(path)) return Problem{what + " " + name + " is at " + path + ", which a flow file cannot list"};
  // Checked before anything is made: a folder this user may not write into
  // is the configuration's fault, not a link's to be deferred.
  if (!found.mayWrite || !found.maySearch) return Problem{what + " " + name + " is not writable by user " + user};
  return path;
}

}  // namespace

Result<SpoolFolders> spoolFolders(platform::Disk& disk, const Configuration& config, const std::string& user) {
  const auto outbound = writableFolder(disk, config.outbound, "the outbound", user);
  if (const auto* problem = std::get_if<Problem>(&outbound)) return *problem;
  const auto tics = writableFolder(disk, config.tics, "the TIC folder", user);
  if (const auto* problem = std::get_if<Problem>(&tics)) return *problem;
  return SpoolFolders{{std::get<std::string>(outbound), config.address.zone}, std::get<std::string>(tics)};
}

}  // namespace quild::hatch
