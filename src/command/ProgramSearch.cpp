/*
 * Turns a command word into a host file by trying a fixed list of names in one folder after
 * another. findProgram builds the list once, picks the folders, and takes the first regular file
 * it meets, so the order of both lists decides which program runs.
 */
#include "command/ProgramSearch.h"

#include <vector>

#include "command/DosNames.h"
#include "platform/DosNames.h"

namespace quild::command {

namespace {

struct Folder {
  std::string name;
  bool host = false;  // a host path rather than a DOS name
};

std::vector<std::string> candidates(std::string_view base) {
  if (hasExtension(base)) return {std::string(base)};
  const std::string name(base);
  return {name + ".COM", name + ".EXE", name + ".BAT", name};
}

// Judged by the name that was tried, not by the path that was found.
bool isBatchName(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && platform::sameIgnoringCase(name.substr(dot + 1), "BAT");
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const auto end = text.find(separator);
    // Empty parts are dropped, so "C:\DOS;;D:\BIN" gives two folders and a stray separator never
    // stands for the current one.
    if (end != 0) parts.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return parts;
}

std::vector<Folder> pathFolders(const Environment& environment) {
  const std::string path = environment.value("PATH");
  // "/usr/bin:/bin" is split at ":" into host folders, while "/DOS;C:\BIN" counts as DOS folders
  // because of its ";".
  const bool host = !path.empty() && path.front() == '/' && path.find(';') == std::string::npos;
  std::vector<Folder> folders;
  for (auto& name : split(path, host ? ':' : ';')) folders.push_back({std::move(name), host});
  return folders;
}

// A program may be a link to one, as an installed program often is.
std::optional<std::string> fileIn(const Folder& folder, std::string_view name, platform::Disk& disk) {
  const std::string full = folder.host ? folder.name + "/" + std::string(name) : joinName(folder.name, name);
  const platform::FileInfo found = disk.inspect(full, true);
  // A folder that bears a tried name is passed over like a missing file, and the search goes on.
  if (found.error != platform::DosError::None || found.kind != platform::FileKind::File) return std::nullopt;
  return found.path;
}

std::optional<Program> searchFolder(const Folder& folder, const std::vector<std::string>& names, platform::Disk& disk) {
  // All names are tried in one folder before the next is looked at: GAME.BAT in the current folder
  // wins over GAME.COM on PATH.
  for (const auto& name : names) {
    if (auto path = fileIn(folder, name, disk)) return Program{std::move(*path), isBatchName(name)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Program> findProgram(std::string_view word, const Environment& environment, platform::Disk& disk) {
  const auto tried = candidates(lastPart(word));
  const std::string_view given = folderPart(word);
  if (!given.empty()) return searchFolder({std::string(given)}, tried, disk);
  if (auto found = searchFolder({}, tried, disk)) return found;
  for (const auto& folder : pathFolders(environment)) {
    if (auto found = searchFolder(folder, tried, disk)) return found;
  }
  return std::nullopt;
}

}  // namespace quild::command
