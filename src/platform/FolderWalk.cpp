#include "platform/FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"

namespace quild::platform {

namespace {

// The folders held below those where names start: a board's upload,
// download and program folders, its Hatch's, and many to spare.
constexpr std::size_t kFoldersHeld = 32;

}  // namespace

WalkedFolder FolderWalk::start(const std::string& path) {
  if (const auto held = starts_.find(path); held != starts_.end()) {
    Start& start = held->second;
    struct stat info;
    const auto stamp = stampOf(start.folder->fd.get(), info);
    // A folder removed holds nothing any more, even while it is held open.
    if (stamp && info.st_nlink > 0) {
      const bool unchanged = start.folder->local && start.onPath.sure && start.onPath.sameAs(*stamp);
      struct stat there;
      if (unchanged || path == "/" || (::stat(path.c_str(), &there) == 0 && idOf(there) == start.folder->id)) {
        start.onPath = *stamp;
        return {start.folder, stamp};
      }
    }
    starts_.erase(held);
  }
  auto folder = openFolder(AT_FDCWD, path, path);
  if (!folder) return {};
  struct stat info, there;
  const auto stamp = stampOf(folder->fd.get(), info);
  if (!stamp) return {};
  // Held only when its path still led to it after the stamp was taken: a
  // move in between would otherwise hide behind the stamp.
  if (path == "/" || (::stat(path.c_str(), &there) == 0 && idOf(there) == folder->id)) {
    starts_.emplace(path, Start{folder, *stamp});
  }
  return {std::move(folder), stamp};
}

std::optional<std::string> FolderWalk::entryOf(const std::shared_ptr<const OpenFolder>& parent,
                                               const std::string& part, bool exact) {
  struct stat there;
  if (::fstatat(parent->fd.get(), part.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return part;
  if (exact) return std::nullopt;
  auto spellings = index_.entriesIgnoringCase(parent, part);
  if (spellings.empty()) return std::nullopt;
  return std::move(spellings.front());
}

WalkedFolder FolderWalk::child(WalkedFolder& parent, const std::string& part, bool exact) {
  const OpenFolder& holder = *parent.folder;
  if (!parent.stamp) {
    struct stat info;
    parent.stamp = stampOf(holder.fd.get(), info);
    if (!parent.stamp) return {};
  }
  const auto known = std::find_if(children_.begin(), children_.end(), [&](const Child& child) {
    return child.parent == holder.id && child.part == part && child.exact == exact && child.parentPath == holder.path;
  });
  if (known != children_.end()) {
    children_.splice(children_.begin(), children_, known);
    Child& child = children_.front();
    if (holder.local && child.parentStamp.sure && child.parentStamp.sameAs(*parent.stamp)) return {child.folder};
  }
  // Looked for afresh: the folder holding it has changed since, or it is new.
  const auto entry = entryOf(parent.folder, part, exact);
  // The same entry still leading to the same folder is that folder still;
  // another spelling makes other paths, so it is opened as a new one.
  if (entry && known != children_.end() && children_.front().entry == *entry) {
    Child& child = children_.front();
    struct stat now;
    if (::fstatat(holder.fd.get(), entry->c_str(), &now, 0) == 0 && S_ISDIR(now.st_mode) &&
        idOf(now) == child.folder->id) {
      child.parentStamp = *parent.stamp;
      return {child.folder};
    }
  }
  if (known != children_.end()) children_.pop_front();
  if (!entry) return {};
  auto folder = openFolder(holder.fd.get(), *entry, joinedPath(holder.path, *entry));
  if (!folder) return {};
  children_.push_front({holder.id, holder.path, part, exact, *entry, *parent.stamp, folder});
  while (children_.size() > kFoldersHeld) children_.pop_back();
  return {std::move(folder)};
}

}  // namespace quild::platform
