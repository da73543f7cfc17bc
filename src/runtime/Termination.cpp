#include "runtime/Termination.h"

#include <new>

#include "runtime/FailureReport.h"

namespace quild {

void endRun(int status) { throw NormalEnd{status}; }

void failRun(std::uint8_t number) { throw Failure{number}; }

void actOnKeys(RunContext& run) {
  unsigned requests = run.host.keyboard.takeKeyRequests();
  if ((requests & platform::kPauseKey) != 0) {
    run.console.flush();
    run.host.keyboard.waitForKey();
    // The keys pressed while paused only resumed the run.
    requests = (requests & ~platform::kBreakKey) | (run.host.keyboard.takeKeyRequests() & platform::kPrinterKey);
  }
  if ((requests & platform::kPrinterKey) != 0) run.console.switchPrinterEcho();
  if ((requests & platform::kBreakKey) != 0) {
    run.host.keyboard.discardTypedKeys();
    run.console.writeRaw("*Break*");
    throw BreakEnd{};
  }
}

namespace {

enum class EndReason { Normal, Failure, Break };

// After a failure or a break at the terminal, so that the report does not
// scroll away before the sysop has read it.
void keyPrompt(RunContext& run) {
  run.console.writeRaw("\r\nHit any key to return to system");
  run.host.keyboard.idlePause();
  run.host.keyboard.discardTypedKeys();
  run.host.keyboard.waitForKey();
  run.console.writeRaw("\r\n");
}

void report(RunContext& run, std::uint8_t number) {
  try {
    run.console.writeRaw(failureReport(number, run.location));
  } catch (const Failure&) {
    // The printer failed while echoing the report; it has been switched off.
    run.console.writeRaw(failureReport(number, run.location));
  }
}

}  // namespace

int runToEnd(RunContext& run, const std::function<void()>& body) {
  EndReason reason = EndReason::Normal;
  int status = kDone;
  run.host.keyboard.takeKeyboard();
  try {
    body();
  } catch (const NormalEnd& end) {
    status = end.status;
  } catch (const BreakEnd&) {
    reason = EndReason::Break;
    status = kBreak;
  } catch (const Failure& failure) {
    reason = EndReason::Failure;
    status = kStopped;
    report(run, failure.number);
  } catch (const std::bad_alloc&) {
    reason = EndReason::Failure;
    status = kStopped;
    report(run, static_cast<std::uint8_t>(Error::OutOfMemory));
  }
  run.files.closeAll();
  if (reason != EndReason::Normal && run.host.terminal.isConsole(platform::StdHandle::Input) &&
      run.host.terminal.isConsole(platform::StdHandle::Output)) {
    keyPrompt(run);
  }
  run.console.release();
  run.host.keyboard.releaseKeyboard();
  return status;
}

}  // namespace quild
