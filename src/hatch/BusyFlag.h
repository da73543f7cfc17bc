#pragma once

#include <string>

#include "hatch/QueueRoles.h"

namespace quild::hatch {

// A link's busy flag: while it is there, no other program that keeps to the
// outbound's rules (the mailer included) touches the link's files. The flag
// holds one line, the process number `processId` and the program's name.
class BusyFlag {
 public:
  BusyFlag(const QueueRoles& host, std::string path, int processId)
      : host_(host), path_(std::move(path)), processId_(processId) {}
  // A flag that is still raised goes with it.
  ~BusyFlag() { lower(); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // Makes the flag at once: FileExists while another program's flag is
  // there, which is not waited for (the link is deferred instead).
  platform::DosError raise();
  // Removes the flag, if raised.
  platform::DosError lower();

  const std::string& path() const { return path_; }

 private:
  const QueueRoles& host_;
  std::string path_;
  int processId_;
  bool raised_ = false;
};

}  // namespace quild::hatch
