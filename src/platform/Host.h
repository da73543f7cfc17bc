#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/DosNames.h"
#include "platform/Handles.h"
#include "platform/Keys.h"
#include "platform/Programs.h"
#include "platform/Spooling.h"
#include "platform/Terminal.h"

namespace quild::platform {

// The services the programs get from their operating system, in MS-DOS's own
// terms, and the only way they reach it.
class Host : public Disk,
             public Handles,
             public Terminal,
             public Keys,
             public Programs,
             public Spooling,
             public Clock {
 public:
  // Signals. While noted, SIGINT, SIGTERM and SIGHUP (those not ignored at
  // start) do not end the program but are kept for it to ask about and stop
  // at its next step; a wait for a started program notes them too. The
  // number of the last one noted, 0 for none.
  virtual void noteInterruptions(bool on) = 0;
  virtual int interruption() = 0;

  // The program's own start.
  virtual std::vector<std::string> arguments() = 0;
  virtual std::vector<std::string> environment() = 0;
  virtual int processId() = 0;

  // The signals that end a program (interrupt, termination, hang-up, quit)
  // wait while deferred, so that what the program has made can be finished
  // or undone first; once they are allowed again, one that came meanwhile
  // ends the program as it would have. Deferring is not counted: one allow
  // ends any number of defers.
  virtual void deferEndingSignals() = 0;
  // Whether such a signal came while deferred and waits.
  virtual bool endingSignalWaiting() = 0;
  virtual void allowEndingSignals() = 0;
};

}  // namespace quild::platform
