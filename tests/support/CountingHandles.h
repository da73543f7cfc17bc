#pragma once

#include "platform/Handles.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real open files, each call counted into the plan and failed as it
// chooses; the log names them "read", "write", "close" ("release" for the
// close of a folder's hold), "read at", "truncate", "sync" and "take permissions". A write or a
// read at a place that is made to fail with None stops short at half; a
// close that is made to fail still closes.
class CountingHandles final : public platform::Handles {
 public:
  CountingHandles(FaultPlan& plan, platform::Handles& real) : plan_(plan), real_(real) {}

  platform::IoResult read(int handle, std::span<char> into) override;
  platform::IoResult write(int handle, std::string_view bytes) override;
  platform::DosError close(int handle) override;
  platform::IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) override;
  platform::DosError truncate(int handle, std::uint64_t size) override;
  platform::DosError sync(int handle) override;
  platform::DosError copyPermissions(int model, int handle) override;

 private:
  FaultPlan& plan_;
  platform::Handles& real_;
};

}  // namespace quild::test
