#include "platform/FolderStamp.h"

namespace quild::platform {

namespace {

bool equal(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The clock that file systems stamp changes with, tick by tick.
timespec tickNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

}  // namespace

bool FolderStamp::sameAs(const FolderStamp& other) const {
  return equal(changed, other.changed) && equal(modified, other.modified);
}

bool laterChangeTells(const timespec& stamp, const timespec& tick) {
  // A stamp of a whole second may come from a file system that keeps no
  // more: only a second that is over is sure.
  if (stamp.tv_nsec == 0) return stamp.tv_sec < tick.tv_sec;
  // Earlier than the tick: a later change gets the tick or a later one.
  // Later than the tick: the stamp is a fine one, and so is the next.
  return !equal(stamp, tick);
}

std::optional<FolderStamp> stampOf(int fd, struct stat& info) {
  const timespec before = tickNow();
  if (::fstat(fd, &info) != 0) return std::nullopt;
  const timespec after = tickNow();
  FolderStamp stamp{info.st_ctim, info.st_mtim, false};
  // A tick between the two readings leaves open which tick the look fell in.
  stamp.sure = equal(before, after) && laterChangeTells(stamp.changed, before) &&
               laterChangeTells(stamp.modified, before);
  return stamp;
}

}  // namespace quild::platform
