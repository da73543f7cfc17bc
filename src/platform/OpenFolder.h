#pragma once

#include <memory>
#include <string>

#include "platform/Descriptor.h"
#include "platform/HostTypes.h"

namespace quild::platform {

// A host folder held open, so that names in it are found from its descriptor
// (openat, fstatat) and never walked again from the root.
struct OpenFolder {
  Descriptor fd;  // a folder's descriptor: for reading, or only for finding names in it
  FileId id;
  std::string path;    // the host path it was found by
  // On a file system that only this machine changes, so that its times and
  // the kernel's notes tell of every change (not a network or FUSE one).
  bool local = false;
  // Opened for reading: its entries can be listed and it can be synced. A
  // folder that only lets names be found in it (a drop box, mode 0311) is
  // held all the same.
  bool readable = false;
};

// The folder `name` leads to from the open folder `at` (or AT_FDCWD),
// following a link, as the folders of a name may be links; nothing, with
// errno set, when it is no folder.
std::shared_ptr<const OpenFolder> openFolder(int at, const std::string& name, std::string path);

// Whether the open folder `fd` lies on a file system that only this machine
// changes.
bool changedOnlyHere(int fd);

}  // namespace quild::platform
