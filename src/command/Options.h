#pragma once

#include <string>
#include <vector>

#include "cli/LongOptions.h"

namespace quild::command {

// What quild-command's command line asks for: --help and --version before
// the first other word, "--" to end them; from the first other word on
// ("/C" and its command line, which may hold anything) everything is read as
// on DOS.
struct Options {
  cli::Reading reading;
  std::vector<std::string> words;
};

Options readOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string helpText();

}  // namespace quild::command
