/*
 * Opens the folders a run writes into and works out the group and mode bits for what is made in
 * them. The outbound comes first, since the sharing, the spool's place and the neighbouring zones'
 * folder all follow from it. A missing spool is no problem here: it stays closed until makeSpool
 * creates it, so that call must come before any use of the spool's handle.
 */
#include "fileecho/SpoolFolders.h"

#include "fileecho/DataFile.h"
#include "fileecho/Reasons.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

std::string because(const std::string& what, DosError error) { return what + " (" + reasonText(error) + ")"; }

// The folder that `name` (a statement's value) names, open; `what` says
// which folder it is in the problem. With `givesGroup`, its group is the one
// that everything made gets, so this process must be able to give it.
Result<OpenFolder> writableFolder(const QueueRoles& host, const std::string& name, const std::string& what,
                                  const std::string& user, bool givesGroup) {
  const platform::Permissions found = host.disk.permissions(name);
  if (found.error != DosError::None) return Problem{because(what + " " + name + " cannot be found", found.error)};
  if (found.kind != platform::FileKind::Folder) return Problem{what + " " + name + " is not a folder"};
  // Slashes at the end go, except the root's own, because other code appends '/' and a name to
  // this path and compares the result with the start of listed paths.
  std::string path = found.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!listablePath(path)) return Problem{what + " " + name + " is at " + path + ", which a flow file cannot list"};
  // Checked before anything is made: a folder this user may not write into
  // is the configuration's fault, not a link's to be deferred.
  if (!found.mayWrite || !found.maySearch) return Problem{what + " " + name + " is not writable by user " + user};
  platform::SpoolFolder folder = host.spooling.openFolder(path);
  if (folder.error != DosError::None) return Problem{because("cannot open " + what + " " + path, folder.error)};
  if (givesGroup && !folder.groupIsOurs) {
    const std::string group = found.groupName;
    // No OpenFolder owns the handle yet, so this way out has to close it itself.
    host.handles.close(folder.handle);
    return Problem{what + " " + name + " belongs to group " + group + ", which user " + user +
                   " is not in: binkd's group could not read what quild-hatch makes there"};
  }
  return OpenFolder(host.handles, std::move(folder));
}

std::string spoolPath(const SpoolFolders& spool) { return spool.outbound->path + '/' + std::string(kSpoolFolderName); }

// "/var/outb" gives "/var"; "/outb", whose only slash is the first character, gives "/", and so
// does a path without a slash.
std::string besideOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

Result<SpoolFolders> openSpoolFolders(const QueueRoles& host, const Configuration& config, const std::string& user) {
  auto outbound = writableFolder(host, config.outbound, "the outbound", user, true);
  if (auto* problem = std::get_if<Problem>(&outbound)) return std::move(*problem);
  SpoolFolders spool;
  spool.outbound = std::move(std::get<OpenFolder>(outbound));
  // The shift brings the group's bits down to the lowest three and 06 drops the search bit: mode
  // 0750 gives 5 & 6 = 4, read only, and 0770 gives 6.
  spool.sharing = {spool.outbound->group, (spool.outbound->mode >> 3) & 06};
  spool.zone = config.address.zone;
  auto tics = writableFolder(host, config.tics, "the TIC folder", user, false);
  if (auto* problem = std::get_if<Problem>(&tics)) return std::move(*problem);
  spool.tics = std::move(std::get<OpenFolder>(tics));
  platform::SpoolFolder there = host.spooling.openSubfolder(*spool.outbound, kSpoolFolderName, nullptr);
  if (there.error == DosError::None) {
    spool.spool = OpenFolder(host.handles, std::move(there));
  } else if (there.error != DosError::FileNotFound) {
    return Problem{because("cannot open the spool folder " + spoolPath(spool), there.error)};
  }
  platform::SpoolFolder beside = host.spooling.openFolder(besideOf(spool.outbound->path));
  // A failure here is only noted, not returned: the run can still work in its own outbound, and
  // whoever needs another zone's folder finds the reason in besideError.
  spool.besideError = beside.error;
  if (beside.error == DosError::None) spool.beside = OpenFolder(host.handles, std::move(beside));
  return spool;
}

std::optional<Problem> makeSpool(const QueueRoles& host, SpoolFolders& spool) {
  // A spool found by openSpoolFolders or made by an earlier call is kept, so calling this again
  // changes nothing.
  if (spool.spool.isOpen()) return std::nullopt;
  platform::SpoolFolder made = host.spooling.openSubfolder(*spool.outbound, kSpoolFolderName, &spool.sharing);
  if (made.error != DosError::None)
    return Problem{because("cannot make the spool folder " + spoolPath(spool), made.error)};
  spool.spool = OpenFolder(host.handles, std::move(made));
  return std::nullopt;
}

}  // namespace quild::fileecho
