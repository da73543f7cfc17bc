#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/FoldedNames.h"
#include "platform/FolderWatch.h"
#include "platform/HostTypes.h"

namespace quild::platform {

// Finds the entries of host folders regardless of letter case. A folder of
// many entries is read once, into an index of its names, and the kernel is
// asked to note every entry made, removed or renamed in it (FolderWatch), by
// this process or any other. Each lookup first takes in what was noted since
// the last one and looks again at each entry named there, so the index is
// never behind the folder. Only the few folders used last are indexed. A
// small folder, one the kernel cannot watch, and one on a file system whose
// changes by other machines the kernel is not told of (a network or FUSE
// one) are read again for each lookup; when the kernel had to drop notes,
// every index goes and its folder is read afresh.
class FolderIndex {
 public:
  // The entry of host folder `folder` that `name` names regardless of letter
  // case: the name spelled exactly so first, else the first such entry in
  // byte order. Nothing when there is none.
  std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name);
  // Every entry of `folder` that `name` names regardless of letter case, in
  // byte order.
  std::vector<std::string> entriesIgnoringCase(const std::string& folder, std::string_view name);

 private:
  struct Indexed {
    FileId id;
    int watch;
    Descriptor folder;  // for a look at an entry that was noted
    FoldedNames names;
  };

  void takeNotes();
  std::list<Indexed>::iterator indexedAs(FileId id);
  void drop(std::list<Indexed>::iterator folder);
  std::vector<std::string> readFolder(const std::string& folder, std::string_view name);

  FolderWatch watch_;
  std::list<Indexed> indexed_;  // the one used last first
};

}  // namespace quild::platform
