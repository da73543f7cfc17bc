#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quild::test {

// How a run that was to be killed at one of its system calls ended.
struct KilledRun {
  bool traced = true;   // false where this process may not trace its child
  int calls = 0;        // the system calls it entered
  bool killed = false;  // SIGKILL came as it entered the chosen one
  int exitCode = -1;    // else its status
};

// Runs a built program as runProgram does (in `folder`, with `environment`
// and the sanitizer's leak check off, its output thrown away), traced: as it enters its system
// call number `call` (from 1, exec included) it is killed with SIGKILL,
// which nothing can catch or wait for, so the call never happens. With 0,
// or a number past its last call, it runs to its end and the count says how
// many calls it made.
KilledRun runKilledAtCall(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder, const std::vector<std::string>& environment, int call);

}  // namespace quild::test
