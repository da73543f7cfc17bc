#pragma once

#include <string>
#include <string_view>

#include "platform/HostTypes.h"

namespace quild::platform {

// Files made in a folder before they have their name, so that nobody ever
// sees one half written: the name comes when the file is complete. Each
// folder is an open descriptor; each call gives a descriptor or 0 on
// success, else -1 with errno set.

// A file without any name (O_TMPFILE), for reading and writing. EOPNOTSUPP
// or EISDIR where the file system or the kernel has no such files.
// Made private unless `mode` says otherwise (less the umask): the caller
// gives it its sharing before it has a name.
int createWithoutName(int folder, unsigned mode = 0600);
// For those: a file under a hidden name of its own, ".quild-", the process
// number, "-" and a count.
int createUnderHiddenName(int folder, unsigned mode = 0600);
// Links the open file onto `entry` of `folder`, which must be free; its
// hidden name, if it has one, is the caller's to remove.
int linkUnnamed(int fd, int folder, std::string_view entry);
// Puts the open file in place of `entry` of `folder` in one step (through a
// hidden name of its own for the moment between); as above for the name it
// was made under.
int replaceWithUnnamed(int fd, int folder, std::string_view entry);
// Removes the file's hidden name, if it has one (and it is still this file's).
int removeHiddenName(int fd);
// The process that made the hidden name `name`; 0 when it is no such name.
long hiddenNameOwner(std::string_view name);
// Removes the hidden names in `folder` whose process is gone.
void removeStaleHiddenNames(int folder);

// The same for a folder named by its host path, a file made there being for
// this user and its group, less the umask. A new file of `path` is named by
// linkUnnamed(fd, AT_FDCWD, path).
int createWithoutName(const std::string& folder);
int createUnderHiddenName(const std::string& folder);
// Puts the file at `path` in place of the file `replaced`, which must stand
// there: EEXIST when another file does, ENOENT when none does, and then the
// file keeps no name.
int replaceWithUnnamed(int fd, const std::string& path, FileId replaced);

}  // namespace quild::platform
