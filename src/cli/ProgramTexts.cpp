/*
 * Builds the version line, the usage error and the unrecognized-option message as strings, and
 * leaves printing to the caller.
 */
#include "cli/ProgramTexts.h"

namespace quild::cli {

// The blank joins QUILD_VERSION at compile time, so the macro must be a string literal.
std::string versionLine(std::string_view program) { return std::string(program) + " " QUILD_VERSION; }

std::string usageError(std::string_view program, std::string_view message) {
  const std::string name(program);
  return name + ": " + std::string(message) + "\nTry '" + name + " --help' for more information.\n";
}

std::string unrecognizedOption(std::string_view word) { return "unrecognized option '" + std::string(word) + "'"; }

}  // namespace quild::cli
