#pragma once

#include "platform/Handles.h"
#include "platform/Spooling.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real spooling, each call counted into the plan and failed as it
// chooses; the log names them "folders NAME", "exclusive NAME",
// "unnamed FOLDER", "name NAME", "discard", "replace NAME", "carry over",
// "sync folder NAME", "append NAME" and "locked NAME".
// A discard that is made to fail still closes, through `closer`.
class CountingSpooling final : public platform::Spooling {
 public:
  CountingSpooling(FaultPlan& plan, platform::Spooling& real, platform::Handles& closer)
      : plan_(plan), real_(real), closer_(closer) {}

  platform::DosError makeFolders(std::string_view name) override;
  platform::OpenResult createExclusive(std::string_view name) override;
  platform::OpenResult createUnnamed(std::string_view folder) override;
  platform::DosError nameFile(int handle, std::string_view name) override;
  platform::DosError discardUnnamed(int handle) override;
  platform::DosError replaceFile(int handle, std::string_view name, platform::FileId replaced) override;
  platform::DosError carryOver(int replaced, std::uint64_t size, int replacement) override;
  platform::DosError syncFolderOf(std::string_view name) override;
  platform::OpenResult openToAppend(std::string_view name) override;
  platform::OpenResult openLocked(std::string_view name) override;

 private:
  FaultPlan& plan_;
  platform::Spooling& real_;
  platform::Handles& closer_;
};

}  // namespace quild::test
