/*
 * Turns a program's name into a host path and runs it to its end, and finds or recognises bundled
 * programs with the help of the running executable's own folder.
 */
#include "platform/PosixPrograms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace quild::platform {

namespace {

// The program `name` in the folder of the running program.
std::string besideUs(std::string_view name) {
  std::string self(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0) return std::string(name);
  // readlink adds no terminator and returns the length, so the buffer is cut to it.
  self.resize(static_cast<std::size_t>(length));
  // From /opt/bin/x the folder /opt/bin/ is kept, slash included, before the name is added.
  return self.substr(0, self.rfind('/') + 1).append(name);
}

}  // namespace

ProgramResult PosixPrograms::runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment, StandardHandles handles) {
  const HostName target = names_.map(program);
  if (target.error != DosError::None) return {target.error};
  if (target.device) return {DosError::AccessDenied};
  std::vector<std::string> words{target.path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  if (!attributes_) attributes_ = std::make_unique<const SpawnAttributes>();
  return spawnAndWait(target.path, std::move(words), environment, handles, *attributes_);
}

std::string PosixPrograms::bundledInterpreter() { return besideUs("quild-command"); }

bool PosixPrograms::isQuildHatch(std::string_view path) {
  const std::string program(path);
  struct stat ours;
  struct stat theirs;
  if (::stat(program.c_str(), &theirs) != 0) return false;
  // Equal device and inode numbers mean the same file, so a link under another name matches too.
  if (::stat(besideUs("quild-hatch").c_str(), &ours) == 0 && ours.st_dev == theirs.st_dev &&
      ours.st_ino == theirs.st_ino) {
    return true;
  }
  // A copy elsewhere is known by its last path component once links are followed: a link to
  // /usr/bin/quild-hatch counts, whatever its own name.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(program.c_str(), nullptr), &std::free);
  if (!resolved) return false;
  const std::string_view target(resolved.get());
  return target.substr(target.rfind('/') + 1) == "quild-hatch";
}

}  // namespace quild::platform
