#pragma once

#include <cstdint>
#include <string_view>

#include "platform/HostTypes.h"

namespace quild::platform {

// What a program needs that makes files other programs take up: a mailer the
// queued files, the board its listing again. What these calls make is for
// this user and its group only (files 0660, folders 0770, less the
// umask): a mailer that shares the group takes it on, and nobody else reads
// the passwords it may hold. A name is taken as an open takes it, so an
// entry of the same name in another letter case is that entry.
class Spooling {
 public:
  virtual ~Spooling() = default;

  // Makes the folder `name` and every folder above it that is missing; one
  // that is there already (or a link to one) is fine, anything else in the
  // way is PathNotFound.
  virtual DosError makeFolders(std::string_view name) = 0;
  // A new, empty file for writing, made only when nothing of that name is
  // there: FileExists otherwise, a link included, which stays as it is. The
  // check and the making are one step: of two processes only one succeeds.
  virtual OpenResult createExclusive(std::string_view name) = 0;
  // A new, empty file for writing in the folder `folder`, without a name:
  // nobody sees it before nameFile gives it one. Where the file system cannot
  // keep a file without a name, it has a hidden one meanwhile (".quild-" and
  // digits), which nameFile and discardUnnamed remove again.
  virtual OpenResult createUnnamed(std::string_view folder) = 0;
  // Gives the file that createUnnamed made the name `name`, which must be
  // free: FileExists otherwise, and the file stays without a name.
  virtual DosError nameFile(int handle, std::string_view name) = 0;
  // Closes a file that createUnnamed made and nameFile never named: nothing
  // of it stays.
  virtual DosError discardUnnamed(int handle) = 0;
  // Gives the file that createUnnamed made the name `name` in place of the
  // file `replaced` that stands there, in one step: whoever opens the name
  // finds the one or the other, whole, and no other file than `replaced` is
  // ever put aside. FileExists when another file stands there now,
  // FileNotFound when nothing does; the file then stays without a name.
  virtual DosError replaceFile(int handle, std::string_view name, FileId replaced) = 0;
  // Appends to the file `replacement`, at its end wherever that is by then,
  // what the file `replaced` (open to append, as openToAppend opens it)
  // holds past its first `size` bytes: what
  // another program wrote into it after it was read, through a descriptor
  // it opened before replaceFile put `replacement` in its place. That
  // program is waited for until it has closed the file, a second at most,
  // where the kernel can tell (for a file of this user's, or for root). The
  // bytes moved are on the disk before this returns; from then on the
  // replacement's handle writes at its end.
  virtual DosError carryOver(int replaced, std::uint64_t size, int replacement) = 0;
  // Returns once the entries of the folder that holds `name` (made, renamed
  // or removed) are on the disk.
  virtual DosError syncFolderOf(std::string_view name) = 0;
  // An ordinary file for reading and for writing at its end, made when
  // missing; a link, a folder, a device or a read-only file is AccessDenied.
  // Every write lands at the end, however the file has grown meanwhile.
  virtual OpenResult openToAppend(std::string_view name) = 0;
  // An ordinary file for reading and writing, made when missing and locked
  // until the handle is closed (the kernel lets go however the process ends):
  // SharingViolation while another process holds it this way. As for
  // appending, only an ordinary file that is not read-only is taken.
  virtual OpenResult openLocked(std::string_view name) = 0;
};

}  // namespace quild::platform
