/*
 * Opens the folder for a link's flow file and busy flag, stepping from the outbound to a zone
 * folder beside it and a point folder below, where the place names them. The result points at the
 * outbound in `spool`, which must outlive it.
 */
#include "fileecho/LinkFolder.h"

#include "fileecho/Reasons.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

Problem unmade(const std::string& folder, DosError error) {
  return {"cannot make the folder " + folder + " (" + reasonText(error) + ")"};
}

}  // namespace

Result<LinkFolder> openLinkFolder(const QueueRoles& host, const SpoolFolders& spool, const OutboundPlace& place) {
  OpenFolder zone;
  const platform::SpoolFolder* above = &*spool.outbound;
  std::string path = spool.outbound->path;
  if (!place.zoneFolder.empty()) {
    // The path serves the messages alone: "/ftn/out" with the zone folder "out.003" reads
    // "/ftn/out.003".
    const std::string besidePath = path.substr(0, path.rfind('/'));
    path = besidePath + '/' + place.zoneFolder;
    if (!spool.beside.isOpen()) return unmade(path, spool.besideError);
    platform::SpoolFolder opened = host.spooling.openSubfolder(*spool.beside, place.zoneFolder, &spool.sharing);
    if (opened.error != DosError::None) return unmade(path, opened.error);
    zone = OpenFolder(host.handles, std::move(opened));
    // Points into `zone`, so `zone` may be moved away only after the point folder has been opened.
    above = &*zone;
  }
  OpenFolder point;
  if (!place.pointFolder.empty()) {
    platform::SpoolFolder opened = host.spooling.openSubfolder(*above, place.pointFolder, &spool.sharing);
    if (opened.error != DosError::None) return unmade(path + '/' + place.pointFolder, opened.error);
    point = OpenFolder(host.handles, std::move(opened));
  }
  return LinkFolder(*spool.outbound, std::move(zone), std::move(point));
}

}  // namespace quild::fileecho
