#pragma once

#include <string>
#include <string_view>

#include "platform/Host.h"

namespace quild::command {

struct FileBytes {
  platform::DosError error = platform::DosError::None;
  std::string bytes;
};

// All bytes of the file `name`, read through the host layer.
FileBytes readWholeFile(platform::Host& host, std::string_view name);

}  // namespace quild::command
