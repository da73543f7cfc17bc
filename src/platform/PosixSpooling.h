#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>

#include "platform/DeviceHandles.h"
#include "platform/NameMapper.h"
#include "platform/Spooling.h"

namespace quild::platform {

// Spooling on Linux: every call works through a folder's descriptor (openat
// and its kin, O_NOFOLLOW); O_EXCL for names taken once, O_TMPFILE for files
// without a name, O_APPEND and flock for files shared with other programs,
// renameat for a file put in another's place, syncfs for the disk.
class PosixSpooling final : public Spooling {
 public:
  PosixSpooling(NameMapper& names, DeviceHandles& devices) : names_(names), devices_(devices) {}

  SpoolFolder openFolder(std::string_view name) override;
  SpoolFolder openSubfolder(const SpoolFolder& folder, std::string_view entry, const Sharing* make) override;
  SpoolFolder makeFolder(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) override;
  FolderListing listFolder(const SpoolFolder& folder) override;
  DosError removeFolder(const SpoolFolder& folder, std::string_view entry) override;
  DosError syncFileSystem(const SpoolFolder& folder) override;
  OpenResult createExclusive(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) override;
  OpenResult createUnnamed(const SpoolFolder& folder, const Sharing& sharing) override;
  DosError nameFile(int handle, const SpoolFolder& folder, std::string_view entry) override;
  DosError replaceFile(int handle, const SpoolFolder& folder, std::string_view entry) override;
  DosError discardUnnamed(int handle) override;
  OpenResult openToAppend(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) override;
  OpenResult openLocked(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) override;
  OpenResult openToRead(const SpoolFolder& folder, std::string_view entry) override;
  DosError removeFile(const SpoolFolder& folder, std::string_view entry) override;
  DosError removeStale(const SpoolFolder& folder, std::string_view entry,
                       const std::function<bool(std::string_view)>& stale) override;
  void removeLeftovers(const SpoolFolder& folder) override;
  FileState fileState(int handle) override;
  bool processRuns(int processId, std::uint64_t started) override;
  OpenResult createUnnamed(std::string_view folder) override;
  DosError nameFile(int handle, std::string_view name) override;
  DosError replaceFile(int handle, std::string_view name, FileId replaced) override;
  DosError carryOver(int replaced, std::uint64_t size, int replacement) override;
  DosError syncFolderOf(std::string_view name) override;
  OpenResult openToAppend(std::string_view name) override;

 private:
  // The entry of `folder` that `entry` names regardless of letter case, as
  // it is spelled there; nothing when there is none.
  std::optional<std::string> spelled(const SpoolFolder& folder, std::string_view entry) const;
  // A new file without a name in `folder`, with its sharing: its
  // descriptor, or -1 with errno set.
  int createShared(const SpoolFolder& folder, const Sharing& sharing);
  // Whether what is made in `folder` with the permission bits `mode` has the
  // sharing as it is made: the folder is set-group-ID with the sharing's
  // group, which a new entry takes, and the umask takes none of `mode`'s
  // bits. Then no call gives it its group and bits.
  bool inherits(const SpoolFolder& folder, const Sharing& sharing, mode_t mode);
  // Removes the hidden name of the file `fd`, if it was made with one.
  int dropHiddenName(int fd);
  // A new file for `entry`, complete with its sharing before it is named:
  // its descriptor, or -1 with errno set (EEXIST when the name was taken
  // meanwhile).
  int createNamed(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing);
  OpenResult openExisting(const SpoolFolder& folder, const std::string& entry, int flags);

  NameMapper& names_;
  DeviceHandles& devices_;
  std::set<int> hidden_;  // files made under a hidden name that still have it
  std::optional<mode_t> mask_;  // the umask, once looked at
};

}  // namespace quild::platform
