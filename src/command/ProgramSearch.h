#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/Environment.h"
#include "platform/Disk.h"

namespace quild::command {

struct Program {
  std::string hostPath;
  bool batch = false;  // a .BAT file, run by the interpreter itself
};

// The file a command word names. A name with an extension is taken as given;
// without one NAME.COM, NAME.EXE, NAME.BAT and NAME itself are tried in turn.
// A word that gives a drive or folder is looked for there only; otherwise in
// the current folder and then in each folder of PATH. PATH holds DOS folders
// separated by ";", or, when it holds no ";" and starts with "/", host folders
// separated by ":".
std::optional<Program> findProgram(std::string_view word, const Environment& environment, platform::Disk& disk);

}  // namespace quild::command
