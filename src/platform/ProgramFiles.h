#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"

namespace quild::platform {

// The file that a command word of a batch file starts, found as the
// interpreter finds it.
struct ProgramFile {
  std::string hostPath;
  bool batch = false;  // a .BAT file, which the interpreter runs itself
};

// A word with an extension is taken as given; without one NAME.COM,
// NAME.EXE, NAME.BAT and NAME itself are tried in turn. A word that gives a
// drive or folder is looked for there only; otherwise in the current folder
// and then in each folder of PATH (found in `environment` regardless of
// letter case), which holds DOS folders separated by ";", or, when it holds
// no ";" and starts with "/", host folders separated by ":". A link to a
// file counts as the file.
std::optional<ProgramFile> findProgramFile(std::string_view word, const std::vector<std::string>& environment,
                                           Disk& disk);

// The names tried for `word` in each folder, in turn.
std::vector<std::string> programNamesFor(std::string_view word);

}  // namespace quild::platform
