#pragma once

#include "platform/DeviceHandles.h"
#include "platform/NameMapper.h"
#include "platform/Spooling.h"

namespace quild::platform {

// Spooling on Linux: O_EXCL for names taken once, O_TMPFILE for files
// without a name, an exchange of two names for a file that replaces another,
// O_APPEND and flock for files shared with other programs, a write lease to
// learn when another program has closed a file.
class PosixSpooling final : public Spooling {
 public:
  PosixSpooling(NameMapper& names, DeviceHandles& devices) : names_(names), devices_(devices) {}

  DosError makeFolders(std::string_view name) override;
  OpenResult createExclusive(std::string_view name) override;
  OpenResult createUnnamed(std::string_view folder) override;
  DosError nameFile(int handle, std::string_view name) override;
  DosError discardUnnamed(int handle) override;
  DosError replaceFile(int handle, std::string_view name, FileId replaced) override;
  DosError carryOver(int replaced, std::uint64_t size, int replacement) override;
  DosError syncFolderOf(std::string_view name) override;
  OpenResult openToAppend(std::string_view name) override;
  OpenResult openLocked(std::string_view name) override;

 private:
  NameMapper& names_;
  DeviceHandles& devices_;
};

}  // namespace quild::platform
