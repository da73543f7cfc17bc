#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FoldedNames.h"
#include "platform/FolderStamp.h"
#include "platform/FolderWatch.h"
#include "platform/HostTypes.h"
#include "platform/OpenFolder.h"

namespace quild::platform {

// Finds the entries of host folders regardless of letter case, reading a
// folder only when it may have changed since it was last read. A folder of
// many entries is read once, into an index of its names, and the kernel is
// asked to note every entry made, removed or renamed in it (FolderWatch), by
// this process or any other; each lookup first takes in what was noted since
// the last one and reads again each entry named there, so the index is
// never behind the folder. A folder of few entries is not watched: its names
// are kept with its stamp (FolderStamp) and read again when the stamp is no
// longer the same, or was not sure. Only the few folders used last are
// kept. A folder on a file system whose changes by other machines the kernel
// is not told of (a network or FUSE one), and a large one the kernel cannot
// watch, is read again for each lookup; when
// the kernel had to drop notes, every index goes and its folder is read
// afresh.
class FolderIndex {
 public:
  // The entry of host folder `folder` that `name` names regardless of letter
  // case: the name spelled exactly so first, else the first such entry in
  // byte order. Nothing when there is none.
  std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name);
  // Every entry of `folder` that `name` names regardless of letter case, in
  // byte order.
  std::vector<std::string> entriesIgnoringCase(const std::string& folder, std::string_view name);
  // The same in a folder held open.
  std::vector<std::string> entriesIgnoringCase(const std::shared_ptr<const OpenFolder>& folder, std::string_view name);

 private:
  struct Indexed {
    std::shared_ptr<const OpenFolder> folder;  // for a look at an entry that was noted
    int watch;
    FoldedNames names;
  };
  struct Read {
    FileId id;
    FolderStamp stamp;  // before it was read
    FoldedNames names;
  };

  void takeNotes();
  std::list<Indexed>::iterator indexedAs(FileId id);
  void drop(std::list<Indexed>::iterator folder);
  std::vector<std::string> readFolder(const std::shared_ptr<const OpenFolder>& folder, std::string_view name,
                                      const std::optional<FolderStamp>& stamp, off_t size);

  FolderWatch watch_;
  std::list<Indexed> indexed_;  // the one used last first
  std::list<Read> read_;        // likewise
};

}  // namespace quild::platform
