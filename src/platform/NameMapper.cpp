#include "platform/NameMapper.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/DosCase.h"
#include "platform/DosPattern.h"
#include "platform/HostFiles.h"

namespace quild::platform {

namespace {

std::string hostCurrentDirectory() {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string joined(const std::string& folder, std::string_view part) {
  std::string path = folder;
  if (path != "/") path += '/';
  path += part;
  return path;
}

bool isDeviceName(std::string_view part) {
  const std::string_view base = part.substr(0, part.find('.'));
  return sameIgnoringCase(base, "NUL") || sameIgnoringCase(base, "CON");
}

std::vector<std::string_view> splitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

NameMapper::NameMapper(DriveMap drives) : drives_(std::move(drives)) {}

char NameMapper::currentDrive() const {
  return drives_.driveHolding(hostCurrentDirectory()).value_or('C');
}

std::optional<std::string> NameMapper::currentDirectory(char drive) const {
  if (!drives_.root(drive)) return std::nullopt;
  return drives_.relativeOnDrive(drive, hostCurrentDirectory());
}

HostName NameMapper::map(std::string_view dosName) const {
  // A pattern never names a file, not even a host file of that very name.
  if (!dosName.empty() && dosName.front() == '/' && !DosPattern::hasWildcards(dosName) &&
      kindOf(std::string(dosName)) != FileKind::Missing) {
    return {DosError::None, std::string(dosName), false};
  }
  char drive = currentDrive();
  if (dosName.size() >= 2 && dosName[1] == ':') {
    drive = dosUpper(dosName[0]);
    dosName.remove_prefix(2);
  }
  const auto root = drives_.root(drive);
  if (!root) return {DosError::InvalidDrive, {}, false};

  // The parts below the drive's folder, "." and ".." resolved as written.
  std::vector<std::string> parts;
  const bool absolute = !dosName.empty() && (dosName.front() == '\\' || dosName.front() == '/');
  if (!absolute) {
    const std::string current = *currentDirectory(drive);
    for (auto part : splitParts(current)) {
      if (!part.empty()) parts.emplace_back(part);
    }
  } else {
    dosName.remove_prefix(1);
  }
  const auto given = splitParts(dosName);
  for (std::size_t i = 0; i < given.size(); ++i) {
    const auto part = given[i];
    const bool last = i + 1 == given.size();
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return {DosError::PathNotFound, {}, false};
      parts.pop_back();
      continue;
    }
    if (part.empty() && !last) return {DosError::PathNotFound, {}, false};
    if (!part.empty()) parts.emplace_back(part);
  }
  if (!parts.empty() && isDeviceName(parts.back())) {
    return {DosError::None, sameIgnoringCase(parts.back().substr(0, 3), "NUL") ? "/dev/null" : "/dev/tty", true};
  }

  // A drive whose folder is gone has no folder to hold any file.
  if (kindOf(*root) != FileKind::Directory) return {DosError::PathNotFound, {}, false};
  std::string path = *root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (DosPattern::hasWildcards(parts[i])) {
      return {last ? DosError::FileNotFound : DosError::PathNotFound, {}, false};
    }
    const auto entry = entryIgnoringCase(path, parts[i]);
    if (!entry) {
      if (last) return {DosError::FileNotFound, joined(path, parts[i]), false};
      return {DosError::PathNotFound, {}, false};
    }
    path = *entry;
    if (!last && kindOf(path) != FileKind::Directory) return {DosError::PathNotFound, {}, false};
  }
  return {DosError::None, path, false};
}

}  // namespace quild::platform
