#pragma once

#include <functional>

#include "platform/Handles.h"
#include "platform/Spooling.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real spooling, each call counted into the plan and failed as it
// chooses; the log names them "folder NAME", "subfolder PATH", "mkdir PATH", "list PATH",
// "rmdir PATH", "syncfs PATH", "exclusive PATH", "unnamed FOLDER",
// "name PATH", "replace PATH", "discard", "append PATH", "locked PATH",
// "read PATH", "remove PATH", "stale PATH", "leftovers FOLDER", "state" and
// "process NUMBER", each PATH an entry's host path in its folder; for the
// board's own files "unnamed FOLDER", "name NAME", "replace NAME",
// "carry over", "sync folder NAME" and "append NAME". A discard
// that is made to fail still closes, through `closer`; a look at a process
// cannot fail and is only counted.
class CountingSpooling final : public platform::Spooling {
 public:
  CountingSpooling(FaultPlan& plan, platform::Spooling& real, platform::Handles& closer)
      : plan_(plan), real_(real), closer_(closer) {}

  platform::SpoolFolder openFolder(std::string_view name) override;
  platform::SpoolFolder openSubfolder(const platform::SpoolFolder& folder, std::string_view entry,
                                      const platform::Sharing* make) override;
  platform::SpoolFolder makeFolder(const platform::SpoolFolder& folder, std::string_view entry,
                                   const platform::Sharing& sharing) override;
  platform::FolderListing listFolder(const platform::SpoolFolder& folder) override;
  platform::DosError removeFolder(const platform::SpoolFolder& folder, std::string_view entry) override;
  platform::DosError syncFileSystem(const platform::SpoolFolder& folder) override;
  platform::OpenResult createExclusive(const platform::SpoolFolder& folder, std::string_view entry,
                                       const platform::Sharing& sharing) override;
  platform::OpenResult createUnnamed(const platform::SpoolFolder& folder, const platform::Sharing& sharing) override;
  platform::DosError nameFile(int handle, const platform::SpoolFolder& folder, std::string_view entry) override;
  platform::DosError replaceFile(int handle, const platform::SpoolFolder& folder, std::string_view entry) override;
  platform::DosError discardUnnamed(int handle) override;
  platform::OpenResult openToAppend(const platform::SpoolFolder& folder, std::string_view entry,
                                    const platform::Sharing& sharing) override;
  platform::OpenResult openLocked(const platform::SpoolFolder& folder, std::string_view entry,
                                  const platform::Sharing& sharing) override;
  platform::OpenResult openToRead(const platform::SpoolFolder& folder, std::string_view entry) override;
  platform::DosError removeFile(const platform::SpoolFolder& folder, std::string_view entry) override;
  platform::DosError removeStale(const platform::SpoolFolder& folder, std::string_view entry,
                                 const std::function<bool(std::string_view)>& stale) override;
  void removeLeftovers(const platform::SpoolFolder& folder) override;
  platform::FileState fileState(int handle) override;
  bool processRuns(int processId, std::uint64_t started) override;
  platform::OpenResult createUnnamed(std::string_view folder) override;
  platform::DosError nameFile(int handle, std::string_view name) override;
  platform::DosError replaceFile(int handle, std::string_view name, platform::FileId replaced) override;
  platform::DosError carryOver(int replaced, std::uint64_t size, int replacement) override;
  platform::DosError syncFolderOf(std::string_view name) override;
  platform::OpenResult openToAppend(std::string_view name) override;

  // Called just before each look at an open file's state.
  std::function<void()> beforeState;

 private:
  // Counts the call `call` on `entry` of `folder`: the error it is to fail
  // with, if any.
  std::optional<platform::DosError> fault(const char* call, const platform::SpoolFolder& folder,
                                          std::string_view entry);
  platform::SpoolFolder opened(platform::SpoolFolder folder);

  FaultPlan& plan_;
  platform::Spooling& real_;
  platform::Handles& closer_;
};

}  // namespace quild::test
