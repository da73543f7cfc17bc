#include "driver/RunSequence.h"

#include "driver/BatchLock.h"
#include "driver/BoardCheck.h"
#include "driver/ControlFile.h"
#include "driver/ListingEntry.h"
#include "driver/Reasons.h"
#include "driver/RunSummary.h"
#include "driver/UploadNames.h"
#include "runtime/CommandHandOff.h"
#include "runtime/Failure.h"
#include "runtime/FileRemoval.h"
#include "runtime/Termination.h"
#include "runtime/FileNames.h"
#include "runtime/FileProbe.h"

namespace quild {

namespace {

// The signals that ask the run to stop, held for as long as this lives; what
// came meanwhile is the run's to act on, by its exit status.
class HeldStops {
 public:
  explicit HeldStops(platform::Signals& signals) : signals_(signals) {
    signals_.holdEndingSignals(platform::Held::StopSignals);
  }
  ~HeldStops() { signals_.releaseEndingSignals(); }
  HeldStops(const HeldStops&) = delete;
  HeldStops& operator=(const HeldStops&) = delete;

 private:
  platform::Signals& signals_;
};

}  // namespace

// The interpreter's status as a shell would see it: a signal N that ended
// it, or an exit status of 128 + N that says a signal ended what it ran,
// passes on, and so does a signal that asked us to stop meanwhile; any other
// failure is one status of our own.
int RunSequence::statusAfter(const platform::ProgramResult& ran, int noted) {
  if (ran.signal != 0) return 128 + ran.signal;
  if (ran.exitCode > 128) return ran.exitCode;
  if (noted != 0) return 128 + noted;
  return ran.exitCode == 0 ? kDone : kBatchFailed;
}

std::string RunSequence::listingName() const { return settings_.uploadDir.bytes() + settings_.listName.bytes(); }

// For the log: what the batch file did not get to keeps its line, and so
// does an upload that it announced but did not delete yet, which the next
// run then announces again.
void RunSequence::reportInterruption(int status) {
  run_.host.terminal.writeError("quild: " + settings_.batchName.bytes() + " was interrupted (status " +
                                std::to_string(status) +
                                "); an upload it announced but did not delete yet keeps its line, and the next run "
                                "announces it again\n");
}

void RunSequence::printBanner() {
  run_.console.printLine("");
  // The original's banner as it stood, its spelling and its version: --version gives this build's.
  run_.console.printLine("    QUILD Verion 1.01");
  run_.console.printLine("    File Echo Utility for Opus 1.03a style");
  run_.console.printLine("    file listings and Tick/Hatch 1.30");
  run_.console.printLine("");
}

void RunSequence::reportNoListing() {
  run_.host.terminal.writeError("quild: no listing " + listingName() + ": " +
                                notThereText(run_.host.disk, listingName()) + "\n");
}

void RunSequence::writeBatchFile(ListingLedger& ledger) {
  checkBreak(run_, QuildStatement::OpenFiles);
  const Int16 listing = run_.files.nextFileNumber();
  const Text listingFile = concat(settings_.uploadDir, settings_.listName);
  run_.files.openForReading(listingFile, listing);
  const Int16 batch = run_.files.nextFileNumber();
  run_.files.openForWriting(settings_.batchName, batch);
  checkBreak(run_, QuildStatement::WriteHeaderLine);
  if (!settings_.headerLine.empty()) run_.files.writeLine(batch, settings_.headerLine);
  EntryWriter entries(settings_, words_);
  Text line;
  while (run_.files.atEnd(listing) == Int16(0)) {
    checkBreak(run_, QuildStatement::ReadListingLine);
    if (!ledger.wantsPlaces()) {
      run_.files.readLine(listing, line);
      if (entries.writeEntryCommands(run_, line, batch)) ledger.count();
      continue;
    }
    const std::uint64_t start = run_.files.position(listing);
    run_.files.readLine(listing, line);
    const std::uint64_t end = run_.files.position(listing);
    if (const auto name = entries.writeEntryCommands(run_, line, batch)) ledger.note(*name, start, end);
  }
  checkBreak(run_, QuildStatement::WriteLastLine);
  run_.files.writeLine(batch, concat(concat("DEL ", settings_.uploadDir), settings_.listName));
  checkBreak(run_, QuildStatement::CloseFiles);
  batchFile_ = run_.files.identity(batch);
  run_.files.closeFile(batch);
  // Kept open: what the batch file leaves of the listing is put back from it.
  listing_.emplace(run_.host, normaliseName(listingFile, run_.host.disk).bytes(), listingName(),
                   run_.files.keepOpen(listing));
}

// The interpreter opens the batch file by its name again: that name must
// still lead to the very file written here, not to one put in its place.
void RunSequence::checkBatchFile() {
  platform::Disk& disk = run_.host.disk;
  const platform::FileInfo now = disk.inspect(normaliseName(settings_.batchName, disk).view(), false);
  if (now.kind == platform::FileKind::Device) return;
  if (now.error != platform::DosError::None) raiseRefusal<Operation::Recheck>(now.error);
  if (now.kind != platform::FileKind::File || now.id != batchFile_) raise(Error::PathFileAccessError);
}

// --check and --dry-run look at the board first: the status that says
// whether something is wrong. --check ends there.
int RunSequence::checkBoard() {
  if (mode_ == RunMode::Run) return kDone;
  const bool problems = findProblems(run_, settings_, words_, controlFileName(run_));
  if (mode_ == RunMode::Check) {
    run_.console.printText({controlFileName(run_).view(), problems ? " checked: see standard error for what to fix."
                                                                   : " checked: nothing to fix."});
    run_.console.endLine();
    endRun(problems ? kStopped : kDone);
  }
  return problems ? kStopped : kDone;
}

void RunSequence::endDryRun(const ListingLedger& ledger, int status) {
  listing_.reset();
  run_.console.printText({settings_.batchName.view(), " written and not run (--dry-run)."});
  run_.console.endLine();
  run_.host.terminal.writeError(dryRunSummary(run_.host.clock.unixTime(), ledger.entries(), settings_.batchName.view()));
  endRun(status);
}

// Once the interpreter has returned: the listing gets back what was not
// done, and the summary says so. Whether lines could not go back.
bool RunSequence::putListingBack(const ListingLedger& ledger) {
  const UploadNames after =
      UploadNames::read(run_.host.disk, settings_.uploadDir, settings_.listName, UploadNames::Listing::Maybe);
  ListingOutcome outcome = listing_->restore(ledger.kept(after));
  listing_.reset();
  outcome.entries = ledger.entries();
  run_.host.terminal.writeError(runSummary(run_.host.clock.unixTime(), outcome, listingName()));
  return outcome.failed;
}

int RunSequence::runBatchFile(const ListingLedger& ledger) {
  checkBreak(run_, QuildStatement::RunBatchFile);
  checkBatchFile();
  int status = kDone;
  bool keptLinesLost = false;
  {
    // From the hand-off until the batch file is gone, a hang-up or a break
    // is only held, so that the batch file never outlives the run and the
    // listing gets back what was not done.
    const HeldStops held(run_.host.signals);
    const platform::ProgramResult ran =
        runBatch(run_, settings_.batchName, [&] { keptLinesLost = putListingBack(ledger); });
    checkBreak(run_, QuildStatement::RemoveBatchFile);
    removeFile(run_, settings_.batchName);
    status = statusAfter(ran, run_.host.signals.heldSignal());
  }
  if (status > 128) reportInterruption(status);
  // Lines that could not go back are a night's failure even when every
  // command succeeded; a signal's status says more.
  return keptLinesLost && status < 128 ? kStopped : status;
}

void RunSequence::execute() {
  checkBreak(run_, QuildStatement::Banner);
  printBanner();
  checkBreak(run_, QuildStatement::ReadControlFile);
  readControlFile(run_, words_, settings_);
  const int checked = checkBoard();
  checkBreak(run_, QuildStatement::ProbeListing);
  Int16 found;
  fileExists(run_.host.disk, run_.host.handles, concat(concat(settings_.uploadDir, settings_.listName), charText(Int16(0))),
             found);
  if (found == Int16(0)) {
    run_.console.printLine("No file listing found.  Nothing to do here.");
    run_.console.printLine("Program terminating normaly.");  // spelled as the original's screen has it
    run_.console.printLine("");
    reportNoListing();
    endRun(checked);
  }
  checkBreak(run_, QuildStatement::HoldBatchFolder);
  const BatchLock lock(run_, settings_.batchName);
  checkBreak(run_, QuildStatement::NoteUploads);
  ListingLedger ledger(
      UploadNames::read(run_.host.disk, settings_.uploadDir, settings_.listName, UploadNames::Listing::There));
  writeBatchFile(ledger);
  if (mode_ == RunMode::DryRun) endDryRun(ledger, checked);
  const int status = runBatchFile(ledger);
  checkBreak(run_, QuildStatement::EndRun);
  endRun(status);
}

}  // namespace quild
