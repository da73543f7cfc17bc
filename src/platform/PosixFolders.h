#pragma once

#include "platform/Folders.h"

namespace quild::platform {

// Folders by descriptor on Linux: openat with O_NOFOLLOW, renameat2 and,
// across file systems, a copy without a name until it is synced.
class PosixFolders final : public Folders {
 public:
  OpenResult openFolder(std::string_view path) override;
  FolderNames list(int folder) override;
  OpenResult openEntry(int folder, std::string_view name) override;
  FileKind entryKind(int folder, std::string_view name) override;
  PlaceResult place(int file, int from, std::string_view name, int into, std::string_view target,
                    bool replace) override;
  DosError removeEntry(int folder, std::string_view name, FileId id) override;
  OpenResult createEntry(int folder, std::string_view name) override;
  DosError syncFolder(int folder) override;
};

}  // namespace quild::platform
