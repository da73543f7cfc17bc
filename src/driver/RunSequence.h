#pragma once

#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// The program's main line: banner, control file, listing, batch file,
// hand-off, removal.
class RunSequence {
 public:
  // A dry run writes the batch file and stops there.
  explicit RunSequence(RunContext& run, bool dryRun = false) : run_(run), dryRun_(dryRun) {}
  void execute();

 private:
  void printBanner();
  void writeBatchFile();
  void checkBatchFile();
  static int statusAfter(const platform::ProgramResult& ran, int noted);
  void reportInterruption(int status);

  RunContext& run_;
  bool dryRun_;
  Settings settings_;
  WordTable words_;
  platform::FileId batchFile_;
};

}  // namespace quild
