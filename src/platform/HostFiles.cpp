/*
 * Answers questions about host paths by asking the file system anew at each call. Links are
 * followed, so a link counts as what it leads to, and a dangling one as missing.
 * entryIgnoringCase() tries the spelling as given first and reads the folder only when that finds
 * nothing.
 */
#include "platform/HostFiles.h"

#include "platform/DosCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace quild::platform {

namespace {

std::string joined(const std::string& folder, std::string_view name) {
  return folder.empty() || folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

}  // namespace

FileKind kindOf(const std::string& path) {
  struct stat info;
  // Any failure counts as missing, also a folder on the way that may not be searched.
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  if (S_ISREG(info.st_mode)) return FileKind::File;
  if (S_ISDIR(info.st_mode)) return FileKind::Directory;
  return FileKind::Other;
}

bool isReadOnly(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string exact = joined(folder, name);
  if (kindOf(exact) != FileKind::Missing) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view found = entry->d_name;
    if (found == "." || found == ".." || !sameIgnoringCase(found, name)) continue;
    // readdir gives no fixed order; keeping the least spelling makes the answer stable: for
    // "readme", "README" wins over "Readme".
    if (!best || found < *best) best = std::string(found);
  }
  if (!best) return std::nullopt;
  return joined(folder, *best);
}

}  // namespace quild::platform
