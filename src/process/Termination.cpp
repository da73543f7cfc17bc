/*
 * Ends a run by exception: endRun and failRun throw, and runToEnd catches both, so the body's
 * locals are destroyed before the files and console are closed.
 */
#include "process/Termination.h"

#include <new>

#include "process/FailureReport.h"

namespace quild {

void endRun() { throw NormalEnd{}; }

void failRun(std::uint8_t number) { throw Failure{number}; }

int runToEnd(RunContext& run, const std::function<void()>& body) {
  try {
    body();
  } catch (const NormalEnd&) {
  } catch (const Failure& failure) {
    // The location is the one checkBreak recorded last.
    run.console.writeRaw(failureReport(failure.number, run.location));
  } catch (const std::bad_alloc&) {
    run.console.writeRaw(failureReport(static_cast<std::uint8_t>(Error::OutOfMemory), run.location));
  }
  run.files.closeAll();
  run.console.release();
  return 0;
}

}  // namespace quild
