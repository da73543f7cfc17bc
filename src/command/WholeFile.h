#pragma once

#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/Handles.h"

namespace quild::command {

struct FileBytes {
  platform::DosError error = platform::DosError::None;
  std::string bytes;
};

// All bytes of the file `name`, read through the host layer.
FileBytes readWholeFile(platform::Disk& disk, platform::Handles& handles, std::string_view name);

}  // namespace quild::command
