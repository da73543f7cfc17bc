#pragma once

#include <cstdint>
#include <string>

#include "fileecho/Configuration.h"
#include "platform/Terminal.h"
#include "tick/FiledRecord.h"
#include "tick/Forwarding.h"
#include "tick/TicAcceptance.h"
#include "tick/TickFolders.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// What became of one TIC.
enum class Outcome { Done, Waiting, Bad, Problem };

// One run's tossing of the TIC files of an inbound: what it needs, and what
// it tells.
struct Toss {
  TickRoles& host;
  platform::Terminal& terminal;
  const fileecho::Configuration& config;
  TickFolders& folders;
  FiledRecord& record;
  Outbound outbound;
  std::int64_t now = 0;
  bool dryRun = false;

  // Takes up the TIC `ticName` of the inbound `inbound` (one of the
  // folders'): its line on standard output, or a problem of the run on
  // standard error, and what became of it.
  Outcome tossTic(const AreaFolder& inbound, Inbound kind, const std::string& ticName);
};

}  // namespace quild::tick
