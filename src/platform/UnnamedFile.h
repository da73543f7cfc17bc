#pragma once

#include <string>

#include "platform/HostTypes.h"

namespace quild::platform {

// Files made in a folder before they have their name, so that nobody ever
// sees one half written: the name comes when the file is complete. Each call
// gives a descriptor or 0 on success, else -1 with errno set.

// A file without any name (O_TMPFILE), for writing. EOPNOTSUPP or EISDIR
// where the file system or the kernel has no such files.
int createWithoutName(const std::string& folder);
// For those: a file under a hidden name of its own, ".quild-" and digits.
int createUnderHiddenName(const std::string& folder);
// Links the file onto `path`, which must be free; a hidden name goes once the
// file has its real one.
int linkUnnamed(int fd, const std::string& path);
// Removes the file's hidden name, if it has one (and it is still this file's).
int removeHiddenName(int fd);
// Puts the file at `path` in place of the file `replaced`, which must stand
// there: EEXIST when another file does, ENOENT when none does, and then the
// file keeps no name.
int replaceWithUnnamed(int fd, const std::string& path, FileId replaced);

}  // namespace quild::platform
