/*
 * Changes the process's current directory with chdir, turning errno into a DosError on failure.
 */
#include "platform/WorkingDirectory.h"

#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoMap.h"

namespace quild::platform {

DosError changeDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? DosError::None : errnoToDos(errno);
}

}  // namespace quild::platform
