#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quild::platform {

// The kernel's word (inotify) on the entries made, removed and renamed in the
// folders watched, by this process or any other. It is noted as the change is
// made, before the call that made it returns, and read here without waiting.
class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(FolderWatch&& other) noexcept;
  FolderWatch& operator=(FolderWatch&&) = delete;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // A watch of the open folder `folder`; -1 when it cannot be watched.
  int watch(int folder);
  void unwatch(int watch);
  // Some folder is watched, so that there may be notes to take.
  bool watching() const { return !watches_.empty(); }

  struct Note {
    int watch = -1;
    bool ended = false;  // the watch is over: the folder was removed, or its file system unmounted
    std::string name{};  // else the entry that was made, removed or renamed
  };
  // What was noted since the last call, in order; nothing when the kernel
  // had to drop notes, so that what happened meanwhile cannot be known.
  std::optional<std::vector<Note>> drain();

 private:
  int fd_ = -1;  // made with the first watch
  std::set<int> watches_;
};

}  // namespace quild::platform
