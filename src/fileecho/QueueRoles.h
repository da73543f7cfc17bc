#pragma once

#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Signals.h"
#include "platform/Spooling.h"

namespace quild::fileecho {

// The roles of the host that queueing a file for a link asks for: the TIC,
// the busy flag and the flow file are made, written and taken away again,
// waited for, and kept whole whatever signal comes.
struct QueueRoles {
  platform::Disk& disk;
  platform::Handles& handles;
  platform::Spooling& spooling;
  platform::Clock& clock;
  platform::Signals& signals;
};

}  // namespace quild::fileecho
