#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Configuration.h"
#include "fileecho/DataFile.h"
#include "fileecho/PendingRecord.h"
#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"
#include "fileecho/TicFile.h"

namespace quild::fileecho {

// A link that is owed a file: its TIC, its spool folder and its pending
// record are on the disk, so the file is owed to it until a flow file lists
// the TIC.
struct Recorded {
  PendingRecord record;
  std::string recordPath;
};

// Records the hatch for every one of its downlinks, in order: each link's TIC
// (whose Seenby lines name them all) goes into the TIC folder, the file's
// bytes (`data`'s source) into the TIC's spool folder under the file's own
// name, and the link's pending record beside the TIC; all of it is on the
// disk before this returns. All or none: when one of them cannot be placed,
// those placed so far go again, so that no TIC names a link in its Seenby
// lines that is not owed the file; the problem names that link and what
// stays, should a removal fail too. The TIC serial is held throughout.
Result<std::vector<Recorded>> recordForEveryLink(const QueueRoles& host, SpoolFolders& spool, const Hatch& hatch,
                                                 HeldData& data, const std::map<FtnAddress, LinkSettings>& links);

// The TIC for the link `link`, whose settings are `settings`.
using TicTexts = std::function<std::string(const FtnAddress& link, const LinkSettings& settings)>;

// The same for a file of the area `area` that goes to `downlinks`, each
// link's TIC as `texts` writes it: a file that another system hatched and
// this one passes on.
Result<std::vector<Recorded>> recordForLinks(const QueueRoles& host, SpoolFolders& spool, const std::string& area,
                                             const std::vector<FtnAddress>& downlinks, HeldData& data,
                                             const std::map<FtnAddress, LinkSettings>& links, const TicTexts& texts);

// Takes away what was placed for one TIC: the TIC first, so that a record
// left behind names a TIC that is gone, which a later run drops; then its
// spool folder and, where `recordEntry` names one, its record. What could
// not be taken away is added to `problem`.
void withdrawTic(const QueueRoles& host, const SpoolFolders& spool, const std::string& base,
                 const std::string& fileName, const std::string& recordEntry, std::string& problem);

}  // namespace quild::fileecho
