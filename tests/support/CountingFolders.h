#pragma once

#include "platform/Folders.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real folders by descriptor, each call counted into the plan and failed
// as it chooses; the log names them "open folder", "list", "open entry", "entry kind",
// "place", "remove entry", "create entry" and "sync folder", each with the
// name it is given. A failed place or remove changes nothing; a failed look at an entry's
// kind finds nothing there.
class CountingFolders final : public platform::Folders {
 public:
  CountingFolders(FaultPlan& plan, platform::Folders& real) : plan_(plan), real_(real) {}

  platform::OpenResult openFolder(std::string_view path) override;
  platform::FolderNames list(int folder) override;
  platform::OpenResult openEntry(int folder, std::string_view name) override;
  platform::FileKind entryKind(int folder, std::string_view name) override;
  platform::PlaceResult place(int file, int from, std::string_view name, int into, std::string_view target,
                              bool replace) override;
  platform::DosError removeEntry(int folder, std::string_view name, platform::FileId id) override;
  platform::OpenResult createEntry(int folder, std::string_view name) override;
  platform::DosError syncFolder(int folder) override;

 private:
  FaultPlan& plan_;
  platform::Folders& real_;
};

}  // namespace quild::test
