#pragma once

#include <cstdint>
#include <string>

#include "fileecho/Configuration.h"
#include "fileecho/OpenFolder.h"
#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// The name of the folder in the outbound that holds the files queued for the
// links: one folder for each TIC, named as the TIC is without its
// extension, holding the file under its own name.
inline constexpr std::string_view kSpoolFolderName = "quild-spool";

// The folders a run writes into, open by descriptor, and what everything
// made in them is given.
struct SpoolFolders {
  OpenFolder outbound;  // of this system's zone
  // The folder that holds the outbound, where the other zones' outbounds
  // are; not open when it cannot be, and then `besideError` says why.
  OpenFolder beside;
  platform::DosError besideError = platform::DosError::None;
  OpenFolder tics;
  OpenFolder spool;  // not open until there is one (makeSpool)
  // The outbound's group with its read and write bits: binkd's.
  platform::Sharing sharing;
  std::uint16_t zone = 0;  // this system's
};

// The outbound and the TIC folder that `config` names, each a folder whose
// path a flow file can list and that the user `user` (this process's) may
// write into, and the spool in the outbound, where there is one: a problem
// for the first that is not. The outbound's group must be one this process
// can give what it makes, or binkd's group could not read it.
Result<SpoolFolders> openSpoolFolders(const QueueRoles& host, const Configuration& config, const std::string& user);

// Makes the spool in the outbound, unless it is open already.
std::optional<Problem> makeSpool(const QueueRoles& host, SpoolFolders& spool);

}  // namespace quild::fileecho
