#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/FolderIndex.h"
#include "platform/FolderStamp.h"
#include "platform/OpenFolder.h"

namespace quild::platform {

// A folder that a name has been walked to, and its stamp when it was last
// looked at in this walk (nothing when not yet).
struct WalkedFolder {
  std::shared_ptr<const OpenFolder> folder;
  std::optional<FolderStamp> stamp{};
};

// The folders that names lead through, held open for the run. A name starts
// at a held folder (a drive's root, the current folder or one above it) and
// goes on by descriptor: a folder already found in a folder is taken again
// without a call as long as the folder holding it shows the same sure stamp,
// and is looked for again (one call) when that folder has changed, so a
// folder that another program renamed, removed or put in the place of
// another is seen at the next name. A folder where names start is the one
// its path led to when its stamp was last the same: renamed or removed, its
// own stamp moves, and its path is followed again; on a network its path is
// looked at for each name.
class FolderWalk {
 public:
  explicit FolderWalk(FolderIndex& index) : index_(index) {}

  // The folder at host path `path` where names start; nothing when it is
  // missing or no folder.
  WalkedFolder start(const std::string& path);
  // The folder that `part` names in `parent`, following a link: the entry
  // spelled as written first, else (unless `exact`) the first of its other
  // spellings in byte order. Nothing when there is none, or it is no folder.
  WalkedFolder child(WalkedFolder& parent, const std::string& part, bool exact);

 private:
  struct Child {
    FileId parent;
    std::string parentPath;  // the same folder by another path makes paths of its own
    std::string part;        // as asked for
    bool exact;
    std::string entry;        // as found
    FolderStamp parentStamp;  // when it was found there
    std::shared_ptr<const OpenFolder> folder;
  };

  struct Start {
    std::shared_ptr<const OpenFolder> folder;
    FolderStamp onPath;  // its stamp when its path was last seen to lead to it
  };

  std::optional<std::string> entryOf(const std::shared_ptr<const OpenFolder>& parent, const std::string& part,
                                     bool exact);

  FolderIndex& index_;
  std::map<std::string, Start> starts_;
  std::list<Child> children_;  // the one used last first
};

}  // namespace quild::platform
