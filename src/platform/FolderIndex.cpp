#include "platform/FolderIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/DosNames.h"
#include "platform/FolderEntries.h"
#include "platform/FolderListing.h"

namespace quild::platform {

namespace {

// Below this many entries a folder is read again at little cost, and its
// names are kept without the kernel's watch.
constexpr std::size_t kWorthIndexing = 256;
// A folder whose listing takes more than one block holds a few hundred
// entries or more (or did once: a folder's listing does not shrink), so it
// is watched before it is read; a smaller one is read first and watched only
// when it holds enough entries after all.
constexpr off_t kOneBlock = 4096;
// The folders indexed at a time: a run's upload and download folders, its
// board's and its own, and a few to spare.
constexpr std::size_t kFoldersIndexed = 8;
// The small folders whose names are kept at a time.
constexpr std::size_t kFoldersRead = 16;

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
  const auto open = openFolder(AT_FDCWD, folder, folder);
  if (!open) return {};
  return entriesIgnoringCase(open, name);
}

std::vector<std::string> FolderIndex::entriesIgnoringCase(const std::shared_ptr<const OpenFolder>& folder,
                                                          std::string_view name) {
  if (name.empty()) return {};
  takeNotes();
  if (const auto found = indexedAs(folder->id); found != indexed_.end()) return found->names.spellingsOf(name);
  if (!folder->local) return readFolder(folder, name, std::nullopt, 0);
  struct stat info;
  const auto stamp = stampOf(folder->fd.get(), info);
  if (!stamp) return readFolder(folder, name, std::nullopt, 0);
  const auto kept = std::find_if(read_.begin(), read_.end(), [&](const Read& read) { return read.id == folder->id; });
  if (kept != read_.end()) {
    if (kept->stamp.sure && kept->stamp.sameAs(*stamp)) {
      read_.splice(read_.begin(), read_, kept);
      return kept->names.spellingsOf(name);
    }
    read_.erase(kept);
  }
  return readFolder(folder, name, stamp, info.st_size);
}

void FolderIndex::takeNotes() {
  if (!watch_.watching()) return;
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
    if (::fstatat(folder->folder->fd.get(), note.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      folder->names.add(note.name);
    } else if (errno == ENOENT) {
      folder->names.remove(note.name);
    } else {
      drop(folder);
    }
  }
}

std::list<FolderIndex::Indexed>::iterator FolderIndex::indexedAs(FileId id) {
  const auto found = std::find_if(indexed_.begin(), indexed_.end(),
                                  [&](const Indexed& indexed) { return indexed.folder->id == id; });
  if (found != indexed_.end()) indexed_.splice(indexed_.begin(), indexed_, found);
  return found;
}

void FolderIndex::drop(std::list<Indexed>::iterator folder) {
  watch_.unwatch(folder->watch);
  indexed_.erase(folder);
}

std::vector<std::string> FolderIndex::readFolder(const std::shared_ptr<const OpenFolder>& folder, std::string_view name,
                                                 const std::optional<FolderStamp>& stamp, off_t size) {
  // Watched before it is read, so that nothing made while it is read goes
  // unnoted.
  int watch = folder->local && size > kOneBlock ? watch_.watch(folder->fd.get()) : -1;
  for (;;) {
    std::vector<std::string> found;
    FoldedNames names;
    // A folder's size grows with its entries, by some tens of bytes each.
    if (watch >= 0) names.reserve(std::min<std::size_t>(static_cast<std::size_t>(size) / 32, std::size_t{1} << 22));
    std::size_t count = 0;
    if (!listEntries(folder->fd.get(), [&](std::string_view entry) {
          ++count;
          if (folder->local) names.addListed(entry);
          if (sameIgnoringCase(entry, name)) found.emplace_back(entry);
        })) {
      if (watch >= 0) watch_.unwatch(watch);
      return {};
    }
    std::sort(found.begin(), found.end());
    if (watch >= 0) {
      indexed_.push_front({folder, watch, std::move(names)});
      while (indexed_.size() > kFoldersIndexed) drop(std::prev(indexed_.end()));
      return found;
    }
    // Many entries in a small listing: watched now, and read once more so
    // that the index misses nothing made meanwhile.
    if (folder->local && count >= kWorthIndexing && (watch = watch_.watch(folder->fd.get())) >= 0) continue;
    // A large folder that cannot be watched is not kept: its names would
    // take megabytes each.
    if (folder->local && stamp && count < kWorthIndexing) {
      read_.push_front({folder->id, *stamp, std::move(names)});
      while (read_.size() > kFoldersRead) read_.pop_back();
    }
    return found;
  }
}

}  // namespace quild::platform
