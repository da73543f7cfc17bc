#pragma once

#include <atomic>
#include <functional>

#include "runtime/Failure.h"
#include "runtime/Location.h"
#include "runtime/RunContext.h"

namespace quild {

// What the exit status of a run tells the program that started it; a signal
// N that ended the interpreter gives 128 + N, as a shell reports it.
enum ExitStatus : int {
  kDone = 0,         // the run did its job, or had nothing to do
  kStopped = 1,      // the run stopped without doing its job
  kUsage = 2,        // the command line asked for what there is not
  kBatchFailed = 3,  // the batch file ran, and its interpreter reported a failure
  kBreak = 130,      // a break from the keyboard
};

// Thrown by `endRun`: the normal end, taken at the top of the program.
struct NormalEnd {
  int status = kDone;
};
// Thrown when a break key is acted on.
struct BreakEnd {};

[[noreturn]] void endRun(int status = kDone);
[[noreturn]] void failRun(std::uint8_t number);

// Break ends the run; pause waits for a key (a break while paused only
// resumes); printer echo switches.
void actOnKeys(RunContext& run);

// At the start of each statement: records where the run is. With no key
// request pending this is a flag test and nothing more.
inline void checkBreak(RunContext& run, Location where) {
  run.location = where;
  if (run.keys.load(std::memory_order_relaxed) != 0) actOnKeys(run);
}

// Runs `body` as the whole run and ends it, whichever way it ends: the
// failure report for a failure, every open file flushed and closed, the
// console given back. Returns the exit status.
int runToEnd(RunContext& run, const std::function<void()>& body);

}  // namespace quild
