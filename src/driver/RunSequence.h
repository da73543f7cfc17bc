#pragma once

#include "driver/Settings.h"
#include "process/RunContext.h"
#include "text/WordSplitter.h"

namespace quild {

// The program's main line: banner, control file, listing, batch file,
// hand-off, removal.
class RunSequence {
 public:
  explicit RunSequence(RunContext& run) : run_(run) {}
  void execute();

 private:
  void printBanner();
  void writeBatchFile();
  void checkBatchFile();

  RunContext& run_;
  Settings settings_;
  WordTable words_;
  platform::FileId batchFile_;
};

}  // namespace quild
