#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"
#include "platform/HostTypes.h"

namespace quild::platform {

struct FolderNames {
  DosError error = DosError::None;
  std::vector<std::string> names;  // every entry but "." and "..", in no order
};

// How a file came into its new folder.
enum class Placing : std::uint8_t {
  Renamed,  // the entry itself moved: the old folder has it no more
  Copied,   // another file system: a copy, on the disk; the old entry stays
};

struct PlaceResult {
  DosError error = DosError::None;
  Placing placing = Placing::Renamed;
};

// Folders that others write into, such as a mailer's inbound, known by the
// descriptor their open gave (a handle that Handles closes), and the files
// taken out of them into folders of this system's. An entry is never
// followed when it is a link, and only an ordinary file is ever opened.
class Folders {
 public:
  virtual ~Folders() = default;

  // The folder at the host path `path`, which the administrator named: links
  // on the way are followed; what it leads to must be a folder.
  virtual OpenResult openFolder(std::string_view path) = 0;
  virtual FolderNames list(int folder) = 0;
  // The entry `name` of `folder` for reading, checked by its descriptor: an
  // ordinary file, else AccessDenied (a link, a FIFO, a device, a folder).
  // No open ever waits (a FIFO without a writer).
  virtual OpenResult openEntry(int folder, std::string_view name) = 0;
  // What the entry `name` of `folder` is, a link not followed: to tell an
  // entry that is no ordinary file from one this user may not read.
  virtual FileKind entryKind(int folder, std::string_view name) = 0;
  // Puts the file `file` (the open entry `name` of `from`) into `into` as
  // `target`: the entry is renamed there, or on another file system copied
  // (its bytes, times and permission bits) and synced before it gets its
  // name. With `replace` a file of that name there is replaced in one step,
  // else the name must be free (FileExists). Only while `name` is still
  // `file` (FileNotFound otherwise). Neither folder is synced.
  virtual PlaceResult place(int file, int from, std::string_view name, int into, std::string_view target,
                            bool replace) = 0;
  // Removes the entry `name` of `folder` while it is the file `id`;
  // FileNotFound when it is another one or none.
  virtual DosError removeEntry(int folder, std::string_view name, FileId id) = 0;
  // A new ordinary file `name` in `folder` for writing; FileExists when the
  // name is taken, by anything.
  virtual OpenResult createEntry(int folder, std::string_view name) = 0;
  // Returns once the folder's entries are on the disk.
  virtual DosError syncFolder(int folder) = 0;
};

}  // namespace quild::platform
