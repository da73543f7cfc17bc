/*
 * Opens a folder once and learns its identity, file system and readability from that one
 * descriptor, so all of them describe the folder held, whatever its name leads to later.
 */
#include "platform/OpenFolder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>

#include "platform/FileIdentity.h"

namespace quild::platform {

bool changedOnlyHere(int fd) {
  struct statfs info;
  // A failed query counts as not local, like an unlisted type, so callers never rely on change
  // times without grounds.
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case 0x3153464aUL:  // JFS
    case 0x2fc12fc1UL:  // ZFS
    case 0xca451a4eUL:  // bcachefs
      return true;
    default:
      return false;
  }
}

std::shared_ptr<const OpenFolder> openFolder(int at, const std::string& name, std::string path) {
  Descriptor fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const bool readable = fd.valid();
  // O_PATH needs no read permission on the folder itself, so one of mode 0311 is still held, with
  // `readable` false.
  if (!readable && errno == EACCES) fd.reset(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return nullptr;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return nullptr;
  const bool local = changedOnlyHere(fd.get());
  return std::make_shared<const OpenFolder>(OpenFolder{std::move(fd), idOf(info), std::move(path), local, readable});
}

}  // namespace quild::platform
