#pragma once

#include <string>

#include "platform/HostTypes.h"

namespace quild::tick {

// An entry of the inbound, open: its name there and what its open gave.
struct OpenEntry {
  std::string name;
  platform::OpenResult file;
};

}  // namespace quild::tick
