#pragma once

#include <string>
#include <vector>

#include "platform/PosixHost.h"
#include "support/CountingClock.h"
#include "support/CountingDisk.h"
#include "support/CountingHandles.h"
#include "support/CountingPrograms.h"
#include "support/CountingSignals.h"
#include "support/CountingSpooling.h"
#include "support/FakeTerminal.h"
#include "support/FaultPlan.h"
#include "support/TestKeyboard.h"

namespace quild::test {

// Stands in for the host in tests: a double for each role, all counting into
// one plan. The names and folders, the open files, the spooling and the
// programs are the real host's; the console output is kept here (standard
// output counts as redirected); the keys are the test's; the clock's sleeps
// take no time; the signals are the plan's own.
class HostDouble {
 public:
  explicit HostDouble(platform::PosixHost& real)
      : disk(plan, real.disk), handles(plan, real.handles), spooling(plan, real.spooling, real.handles),
        programs(plan, real.programs), clock(plan, real.clock),
        signals(plan) {
    terminal.console = false;
    terminal.utf8 = false;
    terminal.plan = &plan;
  }
  HostDouble(const HostDouble&) = delete;
  HostDouble& operator=(const HostDouble&) = delete;

  FaultPlan plan;
  CountingDisk disk;
  CountingHandles handles;
  CountingSpooling spooling;
  CountingPrograms programs;
  CountingClock clock;
  CountingSignals signals;
  FakeTerminal terminal;
  TestKeyboard keyboard;

  void failCall(int call, platform::DosError error) { plan.failCall(call, error); }
  void signalAtCall(int call) { plan.signalAtCall(call); }
  int calls() const { return plan.calls(); }
  // One entry a call of the counting doubles, as each of them names it.
  const std::vector<std::string>& log() const { return plan.log(); }
  // Handles the real host gave out and that are not closed yet.
  int openHandles() const { return plan.openHandles(); }
  // Folders held and not let go yet.
  int heldFolders() const { return plan.heldFolders(); }
  bool ended() const { return plan.ended(); }
  bool deferred() const { return plan.held(); }
  const std::string& output() const { return terminal.output; }
  const std::string& errors() const { return terminal.errors; }
  int programsRun() const { return programs.programsRun; }
};

}  // namespace quild::test
