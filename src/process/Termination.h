#pragma once

#include <atomic>
#include <functional>

#include "process/Failure.h"
#include "process/Location.h"
#include "process/RunContext.h"

namespace quild {

// What the exit status of a run tells the program that started it.
enum class ExitStatus : int {
  Done = 0,     // the run did its job, or had nothing to do
  Stopped = 1,  // the run stopped without doing its job
};

// Thrown by `endRun`: the normal end, taken at the top of the program.
struct NormalEnd {
  ExitStatus status = ExitStatus::Done;
};
// Thrown when a break key is acted on.
struct BreakEnd {};

[[noreturn]] void endRun(ExitStatus status = ExitStatus::Done);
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
