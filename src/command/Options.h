#pragma once

#include <string>
#include <vector>

namespace quild::command {

// What quild-command's command line asks for: --help and --version before
// the first other word, "--" to end them; from the first other word on
// ("/C" and its command line, which may hold anything) everything is read as
// on DOS.
struct Options {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::vector<std::string> words;
  std::string refused;  // for Usage: the word that is no option
};

Options readOptions(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();
std::string usageError(const std::string& refused);

}  // namespace quild::command
