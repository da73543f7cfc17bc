#pragma once

#include "platform/DeviceHandles.h"
#include "platform/Disk.h"
#include "platform/NameMapper.h"

namespace quild::platform {

// Names and folders on Linux: DOS names mapped onto the host by the drive
// map, every file opened once and checked by its descriptor.
class PosixDisk final : public Disk {
 public:
  PosixDisk(NameMapper& names, DeviceHandles& devices) : names_(names), devices_(devices) {}

  OpenResult open(std::string_view name) override;
  OpenResult openFollowingLink(std::string_view name) override;
  OpenResult createNew(std::string_view name) override;
  FindResult find(std::string_view pattern) override;
  DosError remove(std::string_view name) override;
  FileInfo inspect(std::string_view name, bool followLink) override;
  Permissions permissions(std::string_view name) override;
  OpenResult holdFolderOf(std::string_view name) override;
  char currentDrive() override;
  std::optional<std::string> currentDirectory(char drive) override;
  DosError changeDirectory(std::string_view name) override;
  OpenResult openOutput(std::string_view name, bool append) override;
  CopyResult copy(int source, std::string_view target, const std::set<FileId>& keep) override;
  bool driveMapped(char drive) override;

 private:
  NameMapper& names_;
  DeviceHandles& devices_;
};

}  // namespace quild::platform
