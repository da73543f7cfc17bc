/*
 * Turns a command word into the file to run. The word's last part yields the candidate names, and
 * each folder tries all of them before the next folder is looked at, so NAME.BAT in an earlier
 * folder wins over NAME.COM in a later one. The Disk passed in decides what exists; nothing is
 * kept between calls.
 */
#include "platform/ProgramFiles.h"

#include "platform/DosNames.h"

namespace quild::platform {

namespace {

struct Folder {
  std::string name;
  bool host = false;  // a host path rather than a DOS name
};

bool isBatchName(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && sameIgnoringCase(name.substr(dot + 1), "BAT");
}

std::string pathVariable(const std::vector<std::string>& environment) {
  for (const auto& entry : environment) {
    // The size check keeps entry[4] in range; the first match decides, even when its value is
    // empty.
    if (entry.size() > 4 && entry[4] == '=' && sameIgnoringCase(std::string_view(entry).substr(0, 4), "PATH")) {
      return entry.substr(5);
    }
  }
  return {};
}

std::vector<Folder> pathFolders(const std::vector<std::string>& environment) {
  const std::string path = pathVariable(environment);
  const bool host = !path.empty() && path.front() == '/' && path.find(';') == std::string::npos;
  std::vector<Folder> folders;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto end = rest.find(host ? ':' : ';');
    // Empty pieces, as in "C:\DOS;;D:\BIN", are dropped: an empty DOS name would mean the current
    // folder again, an empty host name the root.
    if (end != 0) folders.push_back({std::string(rest.substr(0, end)), host});
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return folders;
}

std::string joined(const Folder& folder, std::string_view name) {
  if (folder.host) return folder.name + "/" + std::string(name);
  std::string whole = folder.name;
  // No backslash follows a bare drive: "C:" gives "C:A.COM", in that drive's current folder, where
  // "C:\A.COM" would mean its root.
  if (!whole.empty() && !isSeparator(whole.back()) && whole.back() != ':') whole += '\\';
  return whole.append(name);
}

std::optional<ProgramFile> searchFolder(const Folder& folder, const std::vector<std::string>& names, Disk& disk) {
  for (const auto& name : names) {
    const FileInfo found = disk.inspect(joined(folder, name), true);
    if (found.error == DosError::None && found.kind == FileKind::File)
      return ProgramFile{found.path, isBatchName(name)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> programNamesFor(std::string_view word) {
  // Only the last part is checked for a dot, so one in a folder's name doesn't count as an
  // extension.
  const std::string name(lastPart(word));
  if (name.find('.') != std::string::npos) return {name};
  return {name + ".COM", name + ".EXE", name + ".BAT", name};
}

std::optional<ProgramFile> findProgramFile(std::string_view word, const std::vector<std::string>& environment,
                                           Disk& disk) {
  const auto names = programNamesFor(word);
  const std::string_view given = folderPart(word);
  if (!given.empty()) return searchFolder({std::string(given)}, names, disk);
  if (auto found = searchFolder({}, names, disk)) return found;
  for (const auto& folder : pathFolders(environment)) {
    if (auto found = searchFolder(folder, names, disk)) return found;
  }
  return std::nullopt;
}

}  // namespace quild::platform
