/*
 * Joins arguments with single blanks, telling the first by its address, not its text.
 */
#include "cli/JoinedArguments.h"

namespace quild::cli {

std::string joinedArguments(std::span<const std::string> arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) text += ' ';
    text += argument;
  }
  return text;
}

}  // namespace quild::cli
