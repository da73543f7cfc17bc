#include "platform/NameMapper.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/DosNames.h"
#include "platform/FolderEntries.h"

namespace quild::platform {

namespace {

std::string hostCurrentDirectory() {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::vector<std::string_view> splitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

HostName missing(DosError error) { return {error, {}, {}, {}, false}; }

HostName device(std::string_view part) {
  const std::string path = sameIgnoringCase(part.substr(0, 3), "NUL") ? "/dev/null" : "/dev/tty";
  return {DosError::None, path, parentOf(path), path.substr(5), true};
}

HostName folderItself(const std::shared_ptr<const OpenFolder>& folder) {
  return {DosError::None, folder->path, parentOf(folder->path), {}, false, folder};
}

// The parts of a DOS name below its drive's root, "." and ".." resolved.
std::optional<std::vector<std::string>> resolvedParts(std::string_view name, const std::string& current) {
  std::vector<std::string> parts;
  const bool absolute = !name.empty() && isSeparator(name.front());
  if (absolute) {
    name.remove_prefix(1);
  } else {
    for (auto part : splitParts(current)) {
      if (!part.empty()) parts.emplace_back(part);
    }
  }
  const auto given = splitParts(name);
  for (std::size_t i = 0; i < given.size(); ++i) {
    const auto part = given[i];
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    if (part.empty() && i + 1 < given.size()) return std::nullopt;
    if (!part.empty()) parts.emplace_back(part);
  }
  return parts;
}

// The parts of host folder `folder` below `root`, when `root` holds it and
// every part is a plain entry (no "." or "..", no empty part) that a walk
// can take as written.
std::optional<std::vector<std::string>> partsBelow(const std::string& root, const std::string& folder) {
  const bool holds = root == "/" || (folder.compare(0, root.size(), root) == 0 &&
                                     (folder.size() == root.size() || folder[root.size()] == '/'));
  if (!holds) return std::nullopt;
  std::vector<std::string> parts;
  for (const auto part : splitParts(std::string_view(folder).substr(root == "/" ? 1 : root.size()))) {
    if (part == "." || part == ".." || part.find('\\') != std::string_view::npos) return std::nullopt;
    if (part.empty()) continue;
    parts.emplace_back(part);
  }
  return parts;
}

}  // namespace

NameMapper::NameMapper(DriveMap drives)
    : drives_(std::move(drives)), hostCurrent_(hostCurrentDirectory()), currentHolder_(drives_.driveHolding(hostCurrent_)) {}

void NameMapper::currentFolderChanged() {
  hostCurrent_ = hostCurrentDirectory();
  currentHolder_ = drives_.driveHolding(hostCurrent_);
}

char NameMapper::currentDrive() const { return currentHolder_.value_or('C'); }

std::optional<std::string> NameMapper::currentDirectory(char drive) const {
  if (!drives_.root(drive)) return std::nullopt;
  return drives_.relativeOnDrive(drive, hostCurrent_);
}

std::optional<std::string> NameMapper::entryIgnoringCase(const HostName& folder, std::string_view name) const {
  if (name.empty()) return std::nullopt;
  struct stat there;
  const std::string exact(name);
  if (folder.open) {
    if (::fstatat(folder.open->fd.get(), exact.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  } else if (::lstat(joinedPath(folder.entry.empty() ? folder.path : folder.folder, name).c_str(), &there) == 0) {
    return exact;
  }
  auto entries = entriesIgnoringCase(folder, name);
  if (entries.empty()) return std::nullopt;
  return std::move(entries.front());
}

std::vector<std::string> NameMapper::entriesIgnoringCase(const HostName& folder, std::string_view name) const {
  if (folder.open) return entries_.entriesIgnoringCase(folder.open, name);
  return entries_.entriesIgnoringCase(folder.entry.empty() ? folder.path : folder.folder, name);
}

// The entry `entry` of a folder walked to: as written when it is there, else
// its first other spelling in byte order, else where it would be made.
HostName NameMapper::lookIn(const WalkedFolder& folder, const std::string& entry) const {
  const OpenFolder& in = *folder.folder;
  struct stat info;
  if (::fstatat(in.fd.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return {DosError::None, joinedPath(in.path, entry), in.path, entry, false, folder.folder, info};
  }
  if (auto spellings = entries_.entriesIgnoringCase(folder.folder, entry); !spellings.empty()) {
    return {DosError::None, joinedPath(in.path, spellings.front()), in.path, spellings.front(), false, folder.folder};
  }
  return {DosError::FileNotFound, joinedPath(in.path, entry), in.path, entry, false, folder.folder};
}

// A host folder, walked from the drive whose folder holds it most closely
// when there is one, else opened by its path for this lookup alone.
std::shared_ptr<const OpenFolder> NameMapper::hostFolder(const std::string& folder) const {
  if (const auto drive = drives_.driveHolding(folder)) {
    const std::string root = *drives_.root(*drive);
    if (const auto parts = partsBelow(root, folder)) {
      WalkedFolder at = walk_.start(root);
      for (const auto& part : *parts) {
        if (!at.folder) break;
        at = walk_.child(at, part, true);
      }
      return at.folder;
    }
  }
  return openFolder(AT_FDCWD, folder, folder);
}

std::optional<HostName> NameMapper::hostPath(std::string_view path) const {
  const auto slash = path.rfind('/');
  const std::string folderPath = slash == 0 ? "/" : std::string(path.substr(0, slash));
  const std::string last(path.substr(slash + 1));
  WalkedFolder folder{hostFolder(folderPath)};
  if (!folder.folder) return std::nullopt;
  if (last.empty() || last == "." || last == "..") {
    const std::string whole(path);
    return HostName{DosError::None, whole, parentOf(whole), {}, false};
  }
  // The folder as the path spells it, the entry in any case.
  HostName found = lookIn(folder, last);
  found.path = joinedPath(folderPath, found.entry);
  found.folder = folderPath;
  return found;
}

HostName NameMapper::map(std::string_view name) const { return walk(name, false); }

HostName NameMapper::mapFolder(std::string_view name) const { return walk(name, true); }

// The folder a host path names, opened as one, or left to be found by its
// path when it cannot be.
HostName NameMapper::folderOfHostPath(HostName named) const {
  WalkedFolder holder{named.open};
  named.open = named.open && !named.entry.empty() ? walk_.child(holder, named.entry, true).folder : nullptr;
  named.entry.clear();
  named.found.reset();
  return named;
}

// Where the walk of `parts`, a name on `drive`, starts, and its first part
// left to walk: as far as the name follows the current directory, it goes on
// from the host's current folder; else from the drive's folder.
std::pair<std::string, std::size_t> NameMapper::startOf(char drive, const std::vector<std::string>& parts,
                                                        const std::string& current) const {
  if (currentHolder_ != drive) return {*drives_.root(drive), 0};
  const auto currentParts = splitParts(current);
  std::size_t shared = 0;
  while (shared < parts.size() && shared < currentParts.size() && !currentParts[shared].empty() &&
         sameIgnoringCase(parts[shared], currentParts[shared])) {
    ++shared;
  }
  if (shared == 0) return {*drives_.root(drive), 0};
  std::string start = hostCurrent_;
  for (std::size_t up = shared; up < currentParts.size(); ++up) start = parentOf(start);
  return {start, shared};
}

HostName NameMapper::walk(std::string_view name, bool toFolder) const {
  if (!name.empty() && name.front() == '/' && !hasWildcards(name)) {
    if (auto host = hostPath(name)) {
      return toFolder && host->error == DosError::None ? folderOfHostPath(std::move(*host)) : std::move(*host);
    }
  }
  char drive = currentDrive();
  if (name.size() >= 2 && name[1] == ':') {
    drive = dosUpper(name[0]);
    name.remove_prefix(2);
  }
  if (!drives_.root(drive)) return missing(DosError::InvalidDrive);
  const std::string current = *currentDirectory(drive);
  const auto parts = resolvedParts(name, current);
  if (!parts) return missing(DosError::PathNotFound);
  if (!parts->empty() && isDeviceName(parts->back())) return device(parts->back());
  const auto [start, from] = startOf(drive, *parts, current);
  // A drive whose folder is gone has no folder to hold any file.
  WalkedFolder at = walk_.start(start);
  if (!at.folder) return missing(DosError::PathNotFound);
  for (std::size_t i = from; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    const auto fitted = hasWildcards((*parts)[i]) ? std::nullopt : fittedPart((*parts)[i]);
    if (!fitted) return missing(last ? DosError::FileNotFound : DosError::PathNotFound);
    if (last && !toFolder) return lookIn(at, *fitted);
    WalkedFolder next = walk_.child(at, *fitted, false);
    if (last && next.folder) return folderItself(next.folder);
    if (last) {
      // No folder that can be opened: found by its path, as a file would be.
      HostName entry = lookIn(at, *fitted);
      entry.open.reset();
      entry.found.reset();
      return entry;
    }
    if (!next.folder) return missing(DosError::PathNotFound);
    at = std::move(next);
  }
  // The name of a folder (a drive's root, "C:\UP\").
  return folderItself(at.folder);
}

}  // namespace quild::platform
