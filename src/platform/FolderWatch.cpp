#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <utility>

namespace quild::platform {

namespace {

constexpr std::uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

FolderWatch::FolderWatch(FolderWatch&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), watches_(std::move(other.watches_)) {}

int FolderWatch::watch(int folder) {
  // The open folder itself, whatever its name leads to by now.
  return add("/proc/self/fd/" + std::to_string(folder), kEntryChanges);
}

int FolderWatch::watchItself(const std::string& path) { return add(path, IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR); }

int FolderWatch::add(const std::string& path, std::uint32_t changes) {
  if (fd_ < 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return -1;
  const int watch = ::inotify_add_watch(fd_, path.c_str(), changes);
  if (watch < 0) return -1;
  watches_.insert(watch);
  return watch;
}

void FolderWatch::unwatch(int watch) {
  if (watches_.erase(watch) != 0) ::inotify_rm_watch(fd_, watch);
}

std::optional<std::vector<FolderWatch::Note>> FolderWatch::drain() {
  std::vector<Note> notes;
  if (fd_ < 0) return notes;
  bool overflowed = false;
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Only an empty queue may end the reading; any other failure leaves
    // notes unread, as an overflow does.
    if (got < 0 && errno != EAGAIN) overflowed = true;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        overflowed = true;
      } else if (event.mask & IN_IGNORED) {
        watches_.erase(event.wd);
        notes.push_back({event.wd, true, false, {}});
      } else if (event.mask & IN_MOVE_SELF) {
        notes.push_back({event.wd, false, true, {}});
      } else if (event.len > 0) {
        notes.push_back({event.wd, false, false, std::string(name, ::strnlen(name, event.len))});
      }
    }
  }
  if (overflowed) return std::nullopt;
  return notes;
}

}  // namespace quild::platform
