#pragma once

#include "process/RunContext.h"

namespace quild {

// The program's main line: banner, control file, listing, batch file,
// hand-off, removal.
class RunSequence {
 public:
  explicit RunSequence(RunContext& run) : run_(run) {}
  void execute();

 private:
  void printLine(const Text& text);
  void printBanner();

  RunContext& run_;
};

}  // namespace quild
