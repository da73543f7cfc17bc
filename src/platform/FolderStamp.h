#pragma once

#include <sys/stat.h>
#include <time.h>

#include <optional>

namespace quild::platform {

// When a folder's entries last changed, as its times tell: the same stamp
// later means the same entries, when the stamp is `sure`. A file system
// stamps a change with the kernel's clock of the moment, which moves on in
// ticks (or whole seconds); a change made in the same tick as a look at the
// folder may carry the very stamp that look saw, so a stamp that is still the
// tick's own is not sure. Kernels that stamp changes more finely once a
// stamp has been looked at (fine stamps, later than the tick) always tell
// the next change.
struct FolderStamp {
  timespec changed{};   // st_ctim
  timespec modified{};  // st_mtim
  bool sure = false;

  bool sameAs(const FolderStamp& other) const;
};

// The stamp of the open folder `fd` now, with what fstat gave in `info`;
// nothing when it cannot be looked at.
std::optional<FolderStamp> stampOf(int fd, struct stat& info);

// Whether a change after a look taken at coarse clock `tick` must give
// another stamp than `stamp`.
bool laterChangeTells(const timespec& stamp, const timespec& tick);

}  // namespace quild::platform
