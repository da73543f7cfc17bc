#pragma once

#include "fileecho/BusyNote.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"
#include "platform/Terminal.h"

namespace quild::fileecho {

// Takes away what runs that were killed (or a machine that stopped) left
// behind, one line on standard error for each:
//   - a busy flag in the outbound, its zone and point folders whose note
//     names a quild-hatch of this host that no longer runs;
//   - a TIC of the TIC folder (QHxxxxxx.TIC) and a spool folder that no flow
//     file of the outbound and no pending record lists, and a spool folder
//     left empty once the mailer sent its file;
//   - the hidden names of files and folders half made.
// The TIC serial is held meanwhile, so that no run names a TIC that is not
// listed yet; while another run holds it, nothing is looked at (a later run
// does it). A TIC folder without a serial file has nothing of quild-hatch's.
void removeStaleFiles(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                      const BusyNote& us);

}  // namespace quild::fileecho
