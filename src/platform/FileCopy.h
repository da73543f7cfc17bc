#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/NameMapper.h"

namespace quild::platform {

// The entry of the target's folder that the target's name leads to now,
// regardless of letter case; nothing when there is none.
using EntryNow = std::function<std::optional<std::string>()>;

// Copies the open ordinary file `source` onto `target`, which may exist; a
// file of another letter case there is the one replaced, and so is one that
// `entryNow` finds there when the copy is complete. The copy is made as a
// file without a name in the target's folder and gets its name only when it
// is complete and on the disk, so a failed or killed copy leaves nothing
// behind and the target as it was. It keeps the source's permission bits
// (less the umask), its holes and its times. Where the file system cannot make
// a file without a name, a hidden temporary name stands in, and such names
// left by processes that are gone are removed first.
CopyResult copyIntoFile(int source, const HostName& target, const std::set<FileId>& keep, const EntryNow& entryNow);

// Copies the open file `source` into a character device (NUL, CON), written
// in place.
CopyResult copyIntoDevice(int source, const std::string& device);

// The temporary names of copies whose process is gone, in the open folder
// `folder`, removed.
void removeStaleCopies(int folder);

// The process that made the copy whose temporary name is `name`; 0 when it
// is no such name.
long copyOwner(std::string_view name);

}  // namespace quild::platform
