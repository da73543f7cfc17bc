#pragma once

#include <string>

#include "hatch/Configuration.h"
#include "hatch/LinkQueue.h"
#include "hatch/Problem.h"
#include "platform/Disk.h"

namespace quild::hatch {

// The folders a run writes into, as host paths.
struct SpoolFolders {
  Outbound outbound;
  std::string tics;
};

// The outbound and the TIC folder that `config` names, each a folder whose
// path a flow file can list and that the user `user` (this process's) may
// write into: a problem for the first that is not.
Result<SpoolFolders> spoolFolders(platform::Disk& disk, const Configuration& config, const std::string& user);

}  // namespace quild::hatch
