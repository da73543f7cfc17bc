#pragma once

#include "platform/Disk.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real names and folders, each call counted into the plan and failed as
// it chooses; the log names them "open NAME", "follow NAME" (an open that
// follows a link), "create NAME", "find PATTERN",
// "remove NAME", "inspect NAME", "permissions NAME", "hold NAME", "cd NAME",
// "output NAME" and "copy TARGET". A copy that is made to fail fails as a full disk does. The
// current drive and directory, and which drives are mapped, are the real
// ones, and not counted.
class CountingDisk final : public platform::Disk {
 public:
  CountingDisk(FaultPlan& plan, platform::Disk& real) : plan_(plan), real_(real) {}

  platform::OpenResult open(std::string_view name) override;
  platform::OpenResult openFollowingLink(std::string_view name) override;
  platform::OpenResult createNew(std::string_view name) override;
  platform::FindResult find(std::string_view pattern) override;
  platform::DosError remove(std::string_view name) override;
  platform::FileInfo inspect(std::string_view name, bool followLink) override;
  platform::Permissions permissions(std::string_view name) override;
  platform::OpenResult holdFolderOf(std::string_view name) override;
  char currentDrive() override { return real_.currentDrive(); }
  std::optional<std::string> currentDirectory(char drive) override { return real_.currentDirectory(drive); }
  platform::DosError changeDirectory(std::string_view name) override;
  platform::OpenResult openOutput(std::string_view name, bool append) override;
  platform::CopyResult copy(int source, std::string_view target, const std::set<platform::FileId>& keep) override;
  bool driveMapped(char drive) override { return real_.driveMapped(drive); }

 private:
  FaultPlan& plan_;
  platform::Disk& real_;
};

}  // namespace quild::test
