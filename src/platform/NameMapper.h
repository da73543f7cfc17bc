#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DriveMap.h"
#include "platform/FolderIndex.h"
#include "platform/HostTypes.h"

namespace quild::platform {

// A name mapped onto the host.
struct HostName {
  DosError error = DosError::None;  // FileNotFound when only the last part is missing
  std::string path{};               // the host path; for a missing last part, where it would be made
  std::string folder{};             // the host folder that holds it
  std::string entry{};              // its entry there: as found, or as it would be made
  bool device = false;              // NUL or CON
};

// Maps names onto host paths. A DOS name goes through the drive map, "\" and
// "/" both separate, "." and ".." are resolved as written, each part is
// fitted to 8.3 and found regardless of letter case (the spelling as written
// first, else the first such entry in byte order). A name that shares its
// first folders with the current directory goes on from the host's current
// folder itself, never from its DOS spelling walked again from the root. A
// name that begins with "/" and whose folder exists on the host is a host
// path. A part holding "*" or "?" names nothing.
class NameMapper {
 public:
  explicit NameMapper(DriveMap drives);

  HostName map(std::string_view name) const;
  // The entries of host folder `folder` that `name` names regardless of
  // letter case, as a part of a name finds them (FolderIndex).
  std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name) const;
  std::vector<std::string> entriesIgnoringCase(const std::string& folder, std::string_view name) const;
  char currentDrive() const;
  const DriveMap& drives() const { return drives_; }
  std::optional<std::string> currentDirectory(char drive) const;
  // After the process has changed its current folder.
  void currentFolderChanged();

 private:
  HostName hostPath(std::string_view path) const;

  DriveMap drives_;
  std::string hostCurrent_;
  // What the lookups learnt of the folders; it changes no answer.
  mutable FolderIndex entries_;
};

}  // namespace quild::platform
