#pragma once

#include <string>
#include <vector>

#include "platform/DeviceHandles.h"
#include "platform/NameMapper.h"
#include "platform/PosixClock.h"
#include "platform/PosixDisk.h"
#include "platform/PosixHandles.h"
#include "platform/PosixKeys.h"
#include "platform/PosixPrograms.h"
#include "platform/PosixSignals.h"
#include "platform/PosixSpooling.h"
#include "platform/PosixTerminal.h"

namespace quild::platform {

// The host layer on Linux: one object for each role, sharing the drive map
// and the record of open devices. The signal guard is taken over first and
// given back last, so whatever a role changed comes back on every way out.
// The drives, the printer and the terminal's character set come from
// `environment`.
class PosixHost {
  struct Lifetime {
    Lifetime();
    ~Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
  };
  Lifetime lifetime_;
  NameMapper names_;
  DeviceHandles devices_;

 public:
  explicit PosixHost(const std::vector<std::string>& environment);

  PosixDisk disk;
  PosixHandles handles;
  PosixTerminal terminal;
  PosixKeys keys;
  PosixPrograms programs;
  PosixSpooling spooling;
  PosixSignals signals;
  PosixClock clock;
};

}  // namespace quild::platform
