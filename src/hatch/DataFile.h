#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hatch/Problem.h"
#include "platform/Disk.h"
#include "platform/Handles.h"

namespace quild::hatch {

// The file being hatched, as it was read.
struct DataFile {
  std::string path;  // its absolute host path, as flow files list it
  std::string name;  // as it stands on disk, which is the name the mailer sends
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix time
  std::uint32_t crc = 0;
};

// Reads the file `name` (a plain 8.3 name) in the folder `folder` (a DOS name
// or a host path; nothing: the current folder). It is opened once, and its
// size and CRC are those of the bytes read through that one descriptor. Only
// an ordinary file whose name on disk is a plain 8.3 name is taken, and only
// when its path can stand on a line of a flow file.
Result<DataFile> readDataFile(platform::Disk& disk, platform::Handles& handles, const std::optional<std::string>& folder,
                              std::string_view name);

// Whether the host path `path` can stand on a line of a flow file: it begins
// with "/" and holds no control code, which would break the line.
bool listablePath(std::string_view path);

}  // namespace quild::hatch
