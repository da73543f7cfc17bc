#pragma once

#include <string>
#include <vector>

namespace quild {

// What quild's command line asks for, read the GNU way: --help, --version and
// --dry-run anywhere before "--", which ends the options; every other word
// goes to the command tail, which names the control file as on DOS.
struct Options {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  bool dryRun = false;
  std::vector<std::string> tail;
  std::string refused;  // for Usage: the word that is no option
};

Options readOptions(const std::vector<std::string>& arguments);

// What --help and --version print, and the message of a usage error.
std::string helpText();
std::string versionText();
std::string usageError(const std::string& refused);

}  // namespace quild
