#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Disk.h"
#include "platform/HostTypes.h"

namespace quild::platform {

// Who besides this user may use what is made for a mailer: every file and
// folder made gets the group `group` and, for that group, the read and write
// bits of `groupBits` (as chmod writes a group's bits, 0 to 7), whatever the
// umask; a folder also lets the group enter where it may read, and is
// set-group-ID, so that what is made in it takes the group too. Others get
// nothing: TIC files hold passwords.
struct Sharing {
  std::uint32_t group = 0;
  std::uint32_t groupBits = 0;
};

// A folder opened for spooling: the handle is a descriptor of the folder
// itself, which every call below works through, so that a name inside it is
// never looked up through its path again. `path` is its host path, for the
// lines that list what is in it and for messages.
struct SpoolFolder {
  DosError error = DosError::None;
  int handle = -1;
  std::string path{};
  FileId id{};
  std::uint32_t group = 0;  // its group's number
  std::uint32_t mode = 0;   // its permission bits (07777)
  // Whether this process may give what it makes the folder's group: it runs
  // as root, or the group is one of its own.
  bool groupIsOurs = false;
};

struct FolderListing {
  DosError error = DosError::None;
  // Each entry with what it is (a link is a link), in byte order; "." and
  // ".." are left out.
  std::vector<std::pair<std::string, FileKind>> entries{};
};

// What an open file is now.
struct FileState {
  DosError error = DosError::None;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the Unix epoch
  std::uint32_t mode = 0;                // permission bits (07777)
  std::uint32_t group = 0;
  bool ownedByUs = false;  // its owner is this process's effective user
  FileId id{};
};

// What a program needs that queues files for a mailer. A folder is opened
// once, by the name the configuration gives it (openFolder), and everything
// below it through its descriptor: a folder inside it is opened without
// following a link, and so is every file. An entry is taken as an open takes
// a name: one of the same name in another letter case is that entry.
class Spooling {
 public:
  virtual ~Spooling() = default;

  // The folder `name` (a DOS name or a host path, as a configuration names
  // it; a link on the way is followed, the name being the administrator's).
  virtual SpoolFolder openFolder(std::string_view name) = 0;
  // The folder `entry` of `folder`, never through a link: a link or anything
  // else there but a folder is AccessDenied, a missing one FileNotFound. With
  // `make`, a missing folder is made with that sharing, complete before it
  // has its name (another process may make it at the same moment).
  virtual SpoolFolder openSubfolder(const SpoolFolder& folder, std::string_view entry, const Sharing* make) = 0;
  // A new folder `entry` of `folder`, spelled exactly so, made with that
  // sharing, complete before it has its name: FileExists when that name is
  // taken. What another letter case has there is the caller's to look for.
  virtual SpoolFolder makeFolder(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) = 0;
  virtual FolderListing listFolder(const SpoolFolder& folder) = 0;
  // Removes the empty folder `entry` of `folder`.
  virtual DosError removeFolder(const SpoolFolder& folder, std::string_view entry) = 0;
  // Returns once everything written to the file system that holds `folder`
  // is on the disk: files, names and folders alike, whoever wrote them.
  virtual DosError syncFileSystem(const SpoolFolder& folder) = 0;

  // A new, empty file `entry` of `folder` for writing, made only when nothing
  // of that name is there: FileExists otherwise, a link included, which stays
  // as it is. The check and the making are one step: of two processes only
  // one succeeds.
  virtual OpenResult createExclusive(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) = 0;
  // A new, empty file in `folder` for writing, without a name: nobody sees it
  // before nameFile or replaceFile gives it one. Where the file system cannot
  // keep a file without a name, it has a hidden one meanwhile (".quild-", the
  // process number and a count), which naming or discarding it removes.
  virtual OpenResult createUnnamed(const SpoolFolder& folder, const Sharing& sharing) = 0;
  // Gives the open ordinary file `handle` the name `entry` in `folder`, which
  // must be free, spelled exactly so: FileExists otherwise (what another
  // letter case has there is the caller's to look for, in a listing). A file
  // that createUnnamed made gets its name; any other gets one more (a hard
  // link), which the system allows only within one file system and for a
  // file it lets this user link.
  virtual DosError nameFile(int handle, const SpoolFolder& folder, std::string_view entry) = 0;
  // Gives the file that createUnnamed made the name `entry` in `folder` in
  // place of the file there, in one step: whoever opens the name finds the
  // one or the other, whole.
  virtual DosError replaceFile(int handle, const SpoolFolder& folder, std::string_view entry) = 0;
  // Closes a file that createUnnamed made and nothing named: nothing of it
  // stays.
  virtual DosError discardUnnamed(int handle) = 0;
  // The ordinary file `entry` of `folder` for reading and for writing at its
  // end, made with that sharing when missing (complete before it has its
  // name; `created` then says so); a link, a folder, a device or a read-only
  // file is AccessDenied. Every write lands at the end, however the file has
  // grown meanwhile.
  virtual OpenResult openToAppend(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) = 0;
  // The ordinary file `entry` of `folder` for reading and writing, made when
  // missing and locked until the handle is closed (the kernel lets go however
  // the process ends): SharingViolation while another process holds it. The
  // file the name leads to once the lock is taken is the one locked, so a
  // holder that puts another file in its place (replaceFile) lets go with
  // that. As for appending, only an ordinary file that is not read-only is
  // taken.
  virtual OpenResult openLocked(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) = 0;
  // The ordinary file `entry` of `folder` for reading, never through a link.
  virtual OpenResult openToRead(const SpoolFolder& folder, std::string_view entry) = 0;
  // Removes `entry` of `folder`, a link itself and never what it leads to; a
  // folder is AccessDenied.
  virtual DosError removeFile(const SpoolFolder& folder, std::string_view entry) = 0;
  // Removes the ordinary file `entry` of `folder` when `stale` says so of its
  // first bytes (at most 256), and only while no other process is doing the
  // same and the name still leads to the file read: FileExists when it is
  // not stale, SharingViolation while another process looks at it.
  virtual DosError removeStale(const SpoolFolder& folder, std::string_view entry,
                               const std::function<bool(std::string_view)>& stale) = 0;
  // Removes the hidden names (see createUnnamed) that processes which no
  // longer run left in `folder`, killed before they could remove them.
  virtual void removeLeftovers(const SpoolFolder& folder) = 0;
  virtual FileState fileState(int handle) = 0;
  // Whether the process `processId`, started at `started` (ProcessStart.h,
  // processStartTime), still runs on this host: a process of that number
  // that started at another time is another process.
  virtual bool processRuns(int processId, std::uint64_t started) = 0;

  // The board's own files (its listing put back, a line added), named by
  // their paths as the board names them. What these make is for this user
  // and its group (files 0660, less the umask), as the board's other files.
  //
  // A new, empty file for writing in the folder `folder`, without a name, as
  // createUnnamed above.
  virtual OpenResult createUnnamed(std::string_view folder) = 0;
  // Gives the file that createUnnamed made the name `name`, which must be
  // free: FileExists otherwise, and the file stays without a name.
  virtual DosError nameFile(int handle, std::string_view name) = 0;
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
};

}  // namespace quild::platform
