#pragma once

#include <string>
#include <string_view>

#include "platform/DriveMap.h"
#include "platform/Host.h"

namespace quild::platform {

// A DOS name mapped onto the host.
struct HostName {
  DosError error = DosError::None;  // FileNotFound when only the last part is missing
  std::string path;                 // for a missing last part: where it would be created
  bool device = false;              // NUL or CON
};

// Maps DOS names onto host paths: drive letters through the drive map, "\" and
// "/" as separators, "." and ".." resolved as written, and each part found
// regardless of letter case (an exact match first, else the first such entry
// in byte order). A name holding "*" or "?" names nothing.
class NameMapper {
 public:
  explicit NameMapper(DriveMap drives);

  HostName map(std::string_view dosName) const;
  char currentDrive() const;
  std::optional<std::string> currentDirectory(char drive) const;

 private:
  DriveMap drives_;
};

}  // namespace quild::platform
