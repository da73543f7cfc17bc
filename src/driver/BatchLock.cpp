/*
 * Takes the hold in the constructor and gives it up by closing the handle in the destructor. Since
 * the folder is held, two runs with different batch files in one folder exclude each other too.
 */
#include "driver/BatchLock.h"

#include "runtime/Failure.h"
#include "runtime/Termination.h"
#include "runtime/FileNames.h"

namespace quild {

BatchLock::BatchLock(RunContext& run, const Text& batchName) : handles_(run.host.handles) {
  const auto held = run.host.disk.holdFolderOf(normaliseName(batchName, run.host.disk).view());
  if (held.error != platform::DosError::None) {
    if (const auto failure = failureFor(Operation::Hold, held.error)) raise(*failure);
    // Held already: by another run.
    run.console.printText({"Another QUILD run is using ", batchName.view()});
    run.console.endLine();
    endRun(kStopped);
  }
  handle_ = held.handle;
}

BatchLock::~BatchLock() { handles_.close(handle_); }

}  // namespace quild
