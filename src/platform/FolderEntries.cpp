/*
 * Classifies host paths by their file mode and joins folder and entry names.
 */
#include "platform/FolderEntries.h"

#include <sys/stat.h>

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
  // Any failure of lstat counts as Missing, a refused search permission too.
  return ::lstat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

EntryKind targetKind(const std::string& path) {
  struct stat info;
  // A link whose target is gone is Missing here, but Link to entryKind.
  return ::stat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

std::string joinedPath(const std::string& folder, std::string_view name) {
  // An empty folder leaves the name relative; "/" gives "/a", not "//a".
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

}  // namespace quild::platform
