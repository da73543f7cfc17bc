#include "platform/FolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/DosNames.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"

namespace quild::platform {

namespace {

// Below this many entries a folder is read again at little cost.
constexpr std::size_t kWorthIndexing = 256;
// The folders indexed at a time: a run's upload and download folders, its
// board's and its own, and a few to spare.
constexpr std::size_t kFoldersIndexed = 8;

// File systems whose every change this machine's kernel makes, and so notes:
// not a network or FUSE one, which other machines or a daemon change unseen.
bool changedOnlyHere(int folder) {
  struct statfs info;
  if (::fstatfs(folder, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case 0x3153464aUL:  // JFS
    case 0x2fc12fc1UL:  // ZFS
    case 0xca451a4eUL:  // bcachefs
      return true;
    default:
      return false;
  }
}

// Calls `take` with the name of every entry of the open folder `folder` but
// "." and "..".
template <typename Take>
bool listEntries(int folder, Take take) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    // A listing cut short must not stand for the whole folder.
    if (entry == nullptr) return errno == 0;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") take(name);
  }
}

}  // namespace

std::optional<std::string> FolderIndex::entryIgnoringCase(const std::string& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (entryKind(joinedPath(folder, name)) != EntryKind::Missing) return std::string(name);
  auto entries = entriesIgnoringCase(folder, name);
  if (entries.empty()) return std::nullopt;
  return std::move(entries.front());
}

std::vector<std::string> FolderIndex::entriesIgnoringCase(const std::string& folder, std::string_view name) {
  if (name.empty()) return {};
  takeNotes();
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) {
    if (const auto found = indexedAs(idOf(info)); found != indexed_.end()) return found->names.spellingsOf(name);
  }
  return readFolder(folder, name);
}

void FolderIndex::takeNotes() {
  auto notes = watch_.drain();
  if (!notes) {
    while (!indexed_.empty()) drop(indexed_.begin());
    return;
  }
  for (const auto& note : *notes) {
    const auto folder = std::find_if(indexed_.begin(), indexed_.end(),
                                     [&](const Indexed& indexed) { return indexed.watch == note.watch; });
    if (folder == indexed_.end()) continue;  // a watch let go of since
    if (note.ended) {
      indexed_.erase(folder);
      continue;
    }
    // The note says that the entry changed, not how often or into what: the
    // folder says what it is now.
    struct stat there;
    if (::fstatat(folder->folder.get(), note.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      folder->names.add(note.name);
    } else if (errno == ENOENT) {
      folder->names.remove(note.name);
    } else {
      drop(folder);
    }
  }
}

std::list<FolderIndex::Indexed>::iterator FolderIndex::indexedAs(FileId id) {
  const auto found =
      std::find_if(indexed_.begin(), indexed_.end(), [&](const Indexed& indexed) { return indexed.id == id; });
  if (found != indexed_.end()) indexed_.splice(indexed_.begin(), indexed_, found);
  return found;
}

void FolderIndex::drop(std::list<Indexed>::iterator folder) {
  watch_.unwatch(folder->watch);
  indexed_.erase(folder);
}

std::vector<std::string> FolderIndex::readFolder(const std::string& folder, std::string_view name) {
  Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return {};
  struct stat info;
  if (::fstat(opened.get(), &info) != 0) return {};
  // Its name may have come to lead to a folder that is indexed.
  if (const auto found = indexedAs(idOf(info)); found != indexed_.end()) return found->names.spellingsOf(name);
  // Watched before it is read, so that nothing made while it is read goes
  // unnoted.
  const int watch = changedOnlyHere(opened.get()) ? watch_.watch(opened.get()) : -1;
  std::vector<std::string> found;
  FoldedNames names;
  // A folder's size grows with its entries, by some tens of bytes each.
  if (watch >= 0) names.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) / 32, std::size_t{1} << 22));
  std::size_t count = 0;
  if (!listEntries(opened.get(), [&](std::string_view entry) {
        ++count;
        if (watch >= 0) names.addListed(entry);
        if (sameIgnoringCase(entry, name)) found.emplace_back(entry);
      })) {
    if (watch >= 0) watch_.unwatch(watch);
    return {};
  }
  std::sort(found.begin(), found.end());
  if (watch >= 0 && count >= kWorthIndexing) {
    indexed_.push_front({idOf(info), watch, std::move(opened), std::move(names)});
    while (indexed_.size() > kFoldersIndexed) drop(std::prev(indexed_.end()));
  } else if (watch >= 0) {
    watch_.unwatch(watch);
  }
  return found;
}

}  // namespace quild::platform
