#pragma once

#include <string>
#include <string_view>

namespace quild::cli {

// The lines every program of QUILD writes alike for its command line.

// "quild-hatch 1.01": what --version prints, and the TIC files' Created line
// names; the version is the build's, from CMake's project().
std::string versionLine(std::string_view program);

// A usage error on standard error: the program's name, `message`, and where
// to read more.
std::string usageError(std::string_view program, std::string_view message);

// The message for an option the program does not know, as GNU getopt words it.
std::string unrecognizedOption(std::string_view word);

}  // namespace quild::cli
