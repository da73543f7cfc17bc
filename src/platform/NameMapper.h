#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DriveMap.h"
#include "platform/FolderIndex.h"
#include "platform/FolderWalk.h"
#include "platform/HostTypes.h"
#include "platform/OpenFolder.h"

namespace quild::platform {

// A name mapped onto the host.
struct HostName {
  DosError error = DosError::None;  // FileNotFound when only the last part is missing
  std::string path{};               // the host path; for a missing last part, where it would be made
  std::string folder{};             // the host folder that holds it
  std::string entry{};              // its entry there: as found, or as it would be made
  bool device = false;              // NUL or CON
  // Held open: the folder that holds `entry`, or for the name of a folder
  // (no entry) that folder itself; calls go on from it by descriptor.
  // Nothing for a device, or where the name was not walked.
  std::shared_ptr<const OpenFolder> open{};
  // What the entry was when the lookup looked at it, not following a link.
  std::optional<struct stat> found{};

  // Where a call by descriptor finds the name: `open` and the entry (or
  // "."), else the host path itself.
  int at() const { return open ? open->fd.get() : AT_FDCWD; }
  const char* relative() const { return !open ? path.c_str() : entry.empty() ? "." : entry.c_str(); }
};

// Maps names onto host paths. A DOS name goes through the drive map, "\" and
// "/" both separate, "." and ".." are resolved as written, each part is
// fitted to 8.3 and found regardless of letter case (the spelling as written
// first, else the first such entry in byte order). A name that shares its
// first folders with the current directory goes on from the host's current
// folder itself, never from its DOS spelling walked again from the root. A
// name that begins with "/" and whose folder exists on the host is a host
// path. A part holding "*" or "?" names nothing. Names are walked by
// descriptor from the folders held open (FolderWalk).
class NameMapper {
 public:
  explicit NameMapper(DriveMap drives);

  HostName map(std::string_view name) const;
  // The same for the name of a folder ("C:\UP\", "C:\UP", "."): when it
  // leads to a folder that can be opened, `open` is that folder itself.
  HostName mapFolder(std::string_view name) const;
  // The entries that `name` names regardless of letter case, as a part of a
  // name finds them (FolderIndex): in the folder `folder` names, or for the
  // name of an entry, in the folder that holds it.
  std::optional<std::string> entryIgnoringCase(const HostName& folder, std::string_view name) const;
  std::vector<std::string> entriesIgnoringCase(const HostName& folder, std::string_view name) const;
  char currentDrive() const;
  const DriveMap& drives() const { return drives_; }
  std::optional<std::string> currentDirectory(char drive) const;
  // After the process has changed its current folder.
  void currentFolderChanged();

 private:
  std::optional<HostName> hostPath(std::string_view path) const;
  std::shared_ptr<const OpenFolder> hostFolder(const std::string& folder) const;
  HostName lookIn(const WalkedFolder& folder, const std::string& entry) const;
  HostName walk(std::string_view name, bool toFolder) const;
  HostName folderOfHostPath(HostName named) const;
  std::pair<std::string, std::size_t> startOf(char drive, const std::vector<std::string>& parts,
                                              const std::string& current) const;

  DriveMap drives_;
  std::string hostCurrent_;
  std::optional<char> currentHolder_;  // the drive whose folder holds the current folder
  // What the lookups learnt of the folders; it changes no answer.
  mutable FolderIndex entries_;
  mutable FolderWalk walk_{entries_};
};

}  // namespace quild::platform
