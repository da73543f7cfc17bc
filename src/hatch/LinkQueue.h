#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hatch/Flavour.h"
#include "hatch/FtnAddress.h"
#include "hatch/QueueRoles.h"

namespace quild::hatch {

// Where a hatch goes, as host paths.
struct Spool {
  std::string outbound;    // the outbound of this system's zone
  std::uint16_t zone = 0;  // this system's zone
  std::string tics;        // where TIC files wait until sent
  std::string dataPath;    // the data file, as flow files list it
};

struct LinkOutcome {
  bool queued = false;                 // the link's flow file lists the data file and its TIC
  std::optional<std::string> problem;  // what the message says after the file's name
};

// Queues the data file and a TIC of the bytes `tic` for `link`: the TIC is
// placed in the TIC folder, then, under the link's busy flag, both are
// appended to the link's flow file (its folders made when missing), and the
// flag removed. A link whose flag another program keeps for more than a few
// seconds is not queued. Whatever goes wrong, no busy flag of ours and no TIC
// that no flow file lists stays behind, and the signals that end the program
// wait until that is so. The busy flag names the process `processId`.
LinkOutcome queueForLink(const QueueRoles& host, int processId, const Spool& spool, const FtnAddress& link,
                         Flavour flavour, std::string_view tic);

}  // namespace quild::hatch
