/*
 * Keeps one non-blocking inotify queue for a set of folders and turns its raw records into notes.
 * The queue is made by the first watch() and closed by the destructor; watches_ holds the watch
 * numbers in use, which unwatch() and drain() take out again. drain() reads until the queue is
 * empty and gives either all the notes or none.
 */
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

// IN_ONLYDIR is no event: it makes adding the watch fail for anything but a folder.
constexpr std::uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

FolderWatch::FolderWatch(FolderWatch&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), watches_(std::move(other.watches_)) {}

int FolderWatch::watch(int folder) {
  if (fd_ < 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return -1;
  // The open folder itself, whatever its name leads to by now.
  const std::string self = "/proc/self/fd/" + std::to_string(folder);
  // A folder already watched gives the same number again, so the set holds it once and one
  // unwatch() ends it.
  const int watch = ::inotify_add_watch(fd_, self.c_str(), kEntryChanges);
  if (watch < 0) return -1;
  watches_.insert(watch);
  return watch;
}

void FolderWatch::unwatch(int watch) {
  // The kernel answers a removal with IN_IGNORED, so a later drain() still gives an ended note for
  // this number.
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
      // The length counts the NUL padding after the name, so this step lands on the next record.
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        overflowed = true;
      } else if (event.mask & IN_IGNORED) {
        watches_.erase(event.wd);
        notes.push_back({event.wd, true, {}});
      } else if (event.len > 0) {
        notes.push_back({event.wd, false, std::string(name, ::strnlen(name, event.len))});
      }
    }
  }
  if (overflowed) return std::nullopt;
  return notes;
}

}  // namespace quild::platform
