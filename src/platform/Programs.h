#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/HostTypes.h"

namespace quild::platform {

// Standard handles for a started program: -1 keeps ours.
struct StandardHandles {
  int input = -1;
  int output = -1;
};

struct ProgramResult {
  DosError error = DosError::None;  // it could not be started; NoMemory when the host lacks memory
  int exitCode = 0;                 // when it exited
  int signal = 0;                   // when a signal ended it
};

// Other programs, started and waited for.
class Programs {
 public:
  virtual ~Programs() = default;

  // `program` is a DOS name or a host path; the program gets `arguments`
  // after its own name, `environment`, our current directory and standard
  // handles (or the given ones), and we wait for it.
  virtual ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, StandardHandles handles) = 0;
  // The interpreter that stands for \COMMAND.COM: quild-command beside us.
  virtual std::string bundledInterpreter() = 0;
  // Whether the program at the host path `path` is quild-hatch: the very
  // file of the quild-hatch beside us, or one whose links lead to a file of
  // that name.
  virtual bool isQuildHatch(std::string_view path) = 0;
};

}  // namespace quild::platform
