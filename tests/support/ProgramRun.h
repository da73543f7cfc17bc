#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quild::test {

struct ProgramOutput {
  std::string out;  // standard output
  std::string err;  // standard error
  int exitCode = -1;
};

// Runs a built program in `folder` with exactly `environment`, standard input
// from /dev/null, and collects what it writes.
ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const std::vector<std::string>& environment);

// The environment for a run with C: mapped onto `root`: PATH, and
// QUILD_DRIVE_C, plus `extra`.
std::vector<std::string> driveEnvironment(const std::filesystem::path& root,
                                          const std::vector<std::string>& extra = {});

}  // namespace quild::test
