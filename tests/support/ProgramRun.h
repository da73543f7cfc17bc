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

// A built program started in `folder` with exactly `environment`, standard
// input from /dev/null, in a process group of its own; what it writes is
// collected when it is finished.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::vector<std::string>& environment);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Sends `signal` to the program and everything it started, as a terminal
  // does for a break or a hang-up.
  void signalGroup(int signal) const;
  // Waits for the end; a program still running after `seconds` is killed.
  ProgramOutput finish(int seconds = 120);

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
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
