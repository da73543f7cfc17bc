#pragma once

#include <optional>

#include "driver/ListingLedger.h"
#include "driver/ListingWriteBack.h"
#include "driver/Settings.h"
#include "runtime/RunContext.h"
#include "runtime/WordSplitter.h"

namespace quild {

// A real run; a dry run, which checks the board and writes the batch file
// but runs nothing; a check of the board, which changes nothing at all.
enum class RunMode { Run, DryRun, Check };

// The program's main line: banner, control file, listing, batch file,
// hand-off, the listing's lines that were not done, removal.
class RunSequence {
 public:
  explicit RunSequence(RunContext& run, RunMode mode = RunMode::Run) : run_(run), mode_(mode) {}
  void execute();

 private:
  void printBanner();
  int checkBoard();
  void reportNoListing();
  void writeBatchFile(ListingLedger& ledger);
  [[noreturn]] void endDryRun(const ListingLedger& ledger, int status);
  void checkBatchFile();
  int runBatchFile(const ListingLedger& ledger);
  bool putListingBack(const ListingLedger& ledger);
  static int statusAfter(const platform::ProgramResult& ran, int noted);
  void reportInterruption(int status);
  std::string listingName() const;

  RunContext& run_;
  RunMode mode_;
  Settings settings_;
  WordTable words_;
  platform::FileId batchFile_;
  // The listing, held from its read until the batch file has run.
  std::optional<ListingWriteBack> listing_;
};

}  // namespace quild
