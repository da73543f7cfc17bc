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

std::vector<int> FolderWalk::watchPath(const std::string& path) {
  std::vector<int> watches;
  // Every folder from the top down but the root, which cannot move.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const int watch = moves_.watchItself(path.substr(0, end));
    if (watch < 0) {
      unwatch(watches);
      return {};
    }
    watches.push_back(watch);
    ++watchUsers_[watch];
    if (end == std::string::npos) return watches;
  }
}

void FolderWalk::unwatch(const std::vector<int>& watches) {
  for (const int watch : watches) {
    if (--watchUsers_[watch] > 0) continue;
    watchUsers_.erase(watch);
    moves_.unwatch(watch);
  }
}

void FolderWalk::takeMoves() {
  if (!moves_.watching()) return;
  const auto notes = moves_.drain();
  for (auto start = starts_.begin(); start != starts_.end();) {
    const auto& watches = start->second.watches;
    const bool moved = !notes || std::any_of(notes->begin(), notes->end(), [&](const FolderWatch::Note& note) {
      return std::find(watches.begin(), watches.end(), note.watch) != watches.end();
    });
    if (moved && !watches.empty()) {
      unwatch(watches);
      start = starts_.erase(start);
    } else {
      ++start;
    }
  }
}

WalkedFolder FolderWalk::start(const std::string& path) {
  takeMoves();
  if (const auto held = starts_.find(path); held != starts_.end()) {
    const Start& start = held->second;
    struct stat there;
    const bool same = path == "/" || !start.watches.empty() ||
                      (::stat(path.c_str(), &there) == 0 && idOf(there) == start.folder->id);
    // A folder removed holds nothing any more, even while it is held open
    // (and the kernel notes its removal only once it is closed).
    const auto stamp = same ? stampOf(start.folder->fd.get(), there) : std::nullopt;
    if (stamp && there.st_nlink > 0) return {start.folder, stamp};
    unwatch(start.watches);
    starts_.erase(held);
  }
  // Watched before it is opened, so that a move in between is noted too.
  auto watches = path == "/" ? std::vector<int>{} : watchPath(path);
  auto folder = openFolder(AT_FDCWD, path, path);
  // What other machines do to a folder on a network is never noted here.
  if (!folder || !folder->local) {
    unwatch(watches);
    watches.clear();
  }
  if (!folder) return {};
  starts_.emplace(path, Start{folder, std::move(watches)});
  return {std::move(folder)};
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
