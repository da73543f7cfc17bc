#include "platform/PosixPrograms.h"

#include <unistd.h>

#include <climits>

#include "platform/Spawn.h"

namespace quild::platform {

ProgramResult PosixPrograms::runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment, StandardHandles handles) {
  const HostName target = names_.map(program);
  if (target.error != DosError::None) return {target.error};
  if (target.device) return {DosError::AccessDenied};
  std::vector<std::string> words{target.path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return spawnAndWait(target.path, std::move(words), environment, handles);
}

std::string PosixPrograms::bundledInterpreter() {
  std::string self(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0) return "quild-command";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + "quild-command";
}

}  // namespace quild::platform
