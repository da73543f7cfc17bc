#pragma once

#include <string>
#include <vector>

#include "cli/LongOptions.h"

namespace quild {

// What quild's command line asks for, read the GNU way: --help, --version,
// --check and --dry-run anywhere before "--", which ends the options; every
// other word goes to the command tail, which names the control file as on
// DOS. An unknown option is a usage error wherever it stands, even after
// --help.
struct Options {
  cli::Reading reading;
  bool dryRun = false;
  bool check = false;  // with --dry-run too, only the check: it changes nothing
  std::vector<std::string> tail;
};

Options readOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string helpText();

}  // namespace quild
