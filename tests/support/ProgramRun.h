#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quild::test {

struct ProgramOutput {
  std::string out;  // standard output
  std::string err;  // standard error
  int exitCode = -1;   // -1 when a signal ended it
  int signal = 0;      // the signal that ended it
  bool timedOut = false;  // it ran past its time and was killed
};

// Runs a built program in `folder` with exactly `environment`, standard input
// from /dev/null, and collects what it writes. A program still running after
// `seconds` is killed, so that a hang fails a test instead of stopping it.
ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const std::vector<std::string>& environment,
                         int seconds = 120);

// The environment for a run with C: mapped onto `root`: PATH, and
// QUILD_DRIVE_C, plus `extra`.
std::vector<std::string> driveEnvironment(const std::filesystem::path& root,
                                          const std::vector<std::string>& extra = {});

}  // namespace quild::test
