#pragma once

#include "fileecho/QueueRoles.h"
#include "platform/Folders.h"

namespace quild::tick {

// The roles of the host a toss asks for: those of queueing a file for a
// link, and the folders that links write into, known by descriptor.
struct TickRoles {
  fileecho::QueueRoles queue;
  platform::Folders& folders;
};

}  // namespace quild::tick
