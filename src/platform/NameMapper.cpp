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

}  // namespace

NameMapper::NameMapper(DriveMap drives) : drives_(std::move(drives)), hostCurrent_(hostCurrentDirectory()) {}

void NameMapper::currentFolderChanged() { hostCurrent_ = hostCurrentDirectory(); }

char NameMapper::currentDrive() const { return drives_.driveHolding(hostCurrent_).value_or('C'); }

std::optional<std::string> NameMapper::currentDirectory(char drive) const {
  if (!drives_.root(drive)) return std::nullopt;
  return drives_.relativeOnDrive(drive, hostCurrent_);
}

std::optional<std::string> NameMapper::entryIgnoringCase(const std::string& folder, std::string_view name) const {
  return entries_.entryIgnoringCase(folder, name);
}

std::vector<std::string> NameMapper::entriesIgnoringCase(const std::string& folder, std::string_view name) const {
  return entries_.entriesIgnoringCase(folder, name);
}

HostName NameMapper::hostPath(std::string_view path) const {
  const auto slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : std::string(path.substr(0, slash));
  const std::string_view last = path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") {
    const std::string whole(path);
    return {DosError::None, whole, parentOf(whole), {}, false};
  }
  const auto entry = entries_.entryIgnoringCase(folder, last);
  if (!entry) return {DosError::FileNotFound, joinedPath(folder, last), folder, std::string(last), false};
  return {DosError::None, joinedPath(folder, *entry), folder, *entry, false};
}

HostName NameMapper::map(std::string_view name) const {
  if (!name.empty() && name.front() == '/' && !hasWildcards(name)) {
    const auto slash = name.rfind('/');
    if (targetKind(slash == 0 ? "/" : std::string(name.substr(0, slash))) == EntryKind::Folder) return hostPath(name);
  }
  char drive = currentDrive();
  if (name.size() >= 2 && name[1] == ':') {
    drive = dosUpper(name[0]);
    name.remove_prefix(2);
  }
  const auto root = drives_.root(drive);
  if (!root) return missing(DosError::InvalidDrive);
  const std::string current = *currentDirectory(drive);
  const auto parts = resolvedParts(name, current);
  if (!parts) return missing(DosError::PathNotFound);
  if (!parts->empty() && isDeviceName(parts->back())) return device(parts->back());

  // As far as the name follows the current directory, it goes on from the
  // host's current folder.
  std::string path = *root;
  std::size_t from = 0;
  if (drive == currentDrive() && drives_.driveHolding(hostCurrent_) == drive) {
    const auto currentParts = splitParts(current);
    std::size_t shared = 0;
    while (shared < parts->size() && shared < currentParts.size() && !currentParts[shared].empty() &&
           sameIgnoringCase((*parts)[shared], currentParts[shared])) {
      ++shared;
    }
    if (shared > 0) {
      path = hostCurrent_;
      for (std::size_t up = shared; up < currentParts.size(); ++up) path = parentOf(path);
      from = shared;
    }
  }
  // A drive whose folder is gone has no folder to hold any file.
  if (targetKind(*root) != EntryKind::Folder) return missing(DosError::PathNotFound);
  for (std::size_t i = from; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    const DosError notThere = last ? DosError::FileNotFound : DosError::PathNotFound;
    const auto fitted = hasWildcards((*parts)[i]) ? std::nullopt : fittedPart((*parts)[i]);
    if (!fitted) return missing(notThere);
    const auto entry = entries_.entryIgnoringCase(path, *fitted);
    if (!entry) {
      if (last) return {DosError::FileNotFound, joinedPath(path, *fitted), path, *fitted, false};
      return missing(DosError::PathNotFound);
    }
    if (last) return {DosError::None, joinedPath(path, *entry), path, *entry, false};
    path = joinedPath(path, *entry);
    if (targetKind(path) != EntryKind::Folder) return missing(DosError::PathNotFound);
  }
  // The name of a folder (a drive's root, "C:\UP\").
  return {DosError::None, path, parentOf(path), {}, false};
}

}  // namespace quild::platform
