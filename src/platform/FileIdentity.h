#pragma once

#include <sys/stat.h>

#include "platform/HostTypes.h"

namespace quild::platform {

// Which host file `info` describes, whatever name leads to it.
inline FileId idOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace quild::platform
