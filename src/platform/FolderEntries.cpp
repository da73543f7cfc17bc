#include "platform/FolderEntries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/DosNames.h"

namespace quild::platform {

namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace

EntryKind entryKind(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

EntryKind targetKind(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

std::string joinedPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (entryKind(joinedPath(folder, name)) != EntryKind::Missing) return std::string(name);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view found = entry->d_name;
    if (found == "." || found == ".." || !sameIgnoringCase(found, name)) continue;
    if (!best || found < *best) best = std::string(found);
  }
  return best;
}

}  // namespace quild::platform
