#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Descriptor.h"
#include "platform/FileIdentity.h"
#include "platform/SignalGuard.h"
#include "platform/StaleNames.h"

namespace quild::platform {

namespace {

constexpr std::string_view kCopyPrefix = ".quild-copy-";

bool noRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

CopyFailure writeFailure(int error) { return noRoom(error) ? CopyFailure::DiskFull : CopyFailure::CreateFailed; }

std::string temporaryName(int attempt) {
  return std::string(kCopyPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

constexpr off_t kInOrder = -1;

// All of `bytes` into `into`: at the place `at`, or where the file stands
// for kInOrder.
CopyFailure writeAll(int into, const char* bytes, ssize_t count, off_t at) {
  for (ssize_t done = 0; done < count;) {
    const auto left = static_cast<std::size_t>(count - done);
    const ssize_t put = at == kInOrder ? ::write(into, bytes + done, left) : ::pwrite(into, bytes + done, left, at + done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return writeFailure(errno);
    done += put;
  }
  return CopyFailure::None;
}

// The bytes from `at` on, `length` of them, at the same place of `into`.
CopyFailure pourRange(int from, int into, off_t at, off_t length) {
  char buffer[65536];
  while (length > 0) {
    if (SignalGuard::instance().kept() != 0) return CopyFailure::Interrupted;
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(length, sizeof buffer));
    const ssize_t got = ::pread(from, buffer, wanted, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CopyFailure::ReadFailed;
    if (got == 0) return CopyFailure::None;  // the file became shorter
    if (const CopyFailure failed = writeAll(into, buffer, got, at); failed != CopyFailure::None) return failed;
    at += got;
    length -= got;
  }
  return CopyFailure::None;
}

// Only the parts that hold data are written; the holes between them stay
// holes, so a sparse upload takes no more room than it did.
CopyFailure pourWithHoles(int from, int into, off_t size) {
  off_t at = 0;
  while (at < size) {
    const off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    if (data < 0) return pourRange(from, into, at, size - at);
    off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0) hole = size;
    if (const CopyFailure failed = pourRange(from, into, data, std::min(hole, size) - data); failed != CopyFailure::None) {
      return failed;
    }
    at = hole;
  }
  return ::ftruncate(into, size) == 0 ? CopyFailure::None : writeFailure(errno);
}

CopyFailure pourInOrder(int from, int into) {
  char buffer[65536];
  for (;;) {
    if (SignalGuard::instance().kept() != 0) return CopyFailure::Interrupted;
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CopyFailure::ReadFailed;
    if (got == 0) return CopyFailure::None;
    if (const CopyFailure failed = writeAll(into, buffer, got, kInOrder); failed != CopyFailure::None) return failed;
  }
}

// The copy while it is being made: a file without a name in the target's
// folder, or where the file system has none such, one with a hidden name that
// goes again unless the copy takes the target's place.
class PartCopy {
 public:
  PartCopy(int folder, mode_t mode) : folder_(folder) {
    fd_.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
      error_ = errno;
      return;
    }
    removeStaleCopies(folder);
    for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
      name_ = temporaryName(attempt);
      fd_.reset(::openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (!fd_.valid() && errno != EEXIST) break;
    }
    if (!fd_.valid()) name_.clear();
    error_ = errno;
  }
  ~PartCopy() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  PartCopy(const PartCopy&) = delete;
  PartCopy& operator=(const PartCopy&) = delete;

  bool valid() const { return fd_.valid(); }
  int error() const { return error_; }
  int fd() const { return fd_.get(); }

  // Gives the finished copy the target's name, replacing the file there.
  bool placeAs(const std::string& entry, bool replacing) {
    if (name_.empty() && !replacing) return linkAs(entry);
    if (name_.empty()) {
      // A file without a name cannot replace another directly: it gets a
      // hidden name first, which the rename then takes away.
      for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
        if (linkAs(temporaryName(attempt))) name_ = temporaryName(attempt);
        if (name_.empty() && errno != EEXIST) return false;
      }
      if (name_.empty()) return false;
    }
    if (::renameat(folder_, name_.c_str(), folder_, entry.c_str()) != 0) return false;
    name_.clear();
    return true;
  }

 private:
  bool linkAs(const std::string& entry) {
    if (::linkat(fd_.get(), "", folder_, entry.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    // Without the right to link a descriptor itself, through its name in /proc.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    return ::linkat(AT_FDCWD, self.c_str(), folder_, entry.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }

  int folder_;
  Descriptor fd_;
  std::string name_;
  int error_ = 0;
};

// What stands at the target's name now: nothing, or a file that may be
// replaced; anything else refuses the copy.
CopyFailure checkTarget(int folder, const std::string& entry, const struct stat& source,
                        const std::set<FileId>& keep, bool& exists) {
  struct stat there;
  exists = ::fstatat(folder, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists) return errno == ENOENT ? CopyFailure::None : CopyFailure::CreateFailed;
  if (!S_ISREG(there.st_mode)) return CopyFailure::CreateFailed;
  if (idOf(there) == idOf(source)) return CopyFailure::SameFile;
  if (keep.count(idOf(there)) != 0) return CopyFailure::NotReplaceable;
  if ((there.st_mode & S_IWUSR) == 0) return CopyFailure::ReadOnly;
  return CopyFailure::None;
}

FileId idOfDescriptor(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? idOf(info) : FileId{};
}

}  // namespace

long copyOwner(std::string_view name) { return temporaryNameOwner(name, kCopyPrefix); }

void removeStaleCopies(int folder) { removeStaleTemporaryNames(folder, kCopyPrefix); }

CopyResult copyIntoFile(int source, const HostName& target, const std::set<FileId>& keep, const EntryNow& entryNow) {
  struct stat from;
  if (::fstat(source, &from) != 0) return {CopyFailure::ReadFailed, {}};
  // The folder the target's name was found in, held open; or found again by
  // its path.
  const Descriptor opened(target.open ? -1 : ::open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!target.open && !opened.valid()) {
    return {errno == ENOENT || errno == ENOTDIR ? CopyFailure::PathNotFound : CopyFailure::CreateFailed, {}};
  }
  const int folder = target.open ? target.open->fd.get() : opened.get();
  bool replacing = false;
  if (const CopyFailure refused = checkTarget(folder, target.entry, from, keep, replacing);
      refused != CopyFailure::None) {
    return {refused, {}};
  }
  PartCopy copy(folder, from.st_mode & 0777);
  if (!copy.valid()) return {writeFailure(copy.error()), {}};
  if (const CopyFailure poured = pourWithHoles(source, copy.fd(), from.st_size); poured != CopyFailure::None) {
    return {poured, {}};
  }
  const timespec times[2] = {from.st_atim, from.st_mtim};
  ::futimens(copy.fd(), times);
  // A batch file deletes the upload right after its copy, so the copy must be
  // on the disk before this returns: its bytes before it takes the target's
  // name, so that a failure still leaves the target as it was, and its name
  // after.
  if (::fsync(copy.fd()) != 0) return {writeFailure(errno), {}};
  // Another program may have made or removed a file of the name, in any
  // letter case, while the copy was made: what is there now is replaced,
  // never joined by a second spelling.
  const std::string entry = entryNow().value_or(target.entry);
  if (const CopyFailure refused = checkTarget(folder, entry, from, keep, replacing);
      refused != CopyFailure::None) {
    return {refused, {}};
  }
  if (!copy.placeAs(entry, replacing)) return {CopyFailure::CreateFailed, {}};
  const FileId id = idOfDescriptor(copy.fd());
  // A folder that cannot be opened for reading cannot be synced either, and
  // does not fail the copy; a sync that fails does.
  const bool readable = target.open && target.open->readable;
  const Descriptor reopened(readable ? -1 : ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int synced = readable ? folder : reopened.get();
  if (synced >= 0 && ::fsync(synced) != 0 && errno != EINVAL) return {writeFailure(errno), {}};
  return {CopyFailure::None, id};
}

CopyResult copyIntoDevice(int source, const std::string& device) {
  const Descriptor out(::open(device.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!out.valid()) return {CopyFailure::CreateFailed, {}};
  return {pourInOrder(source, out.get()), {}};
}

}  // namespace quild::platform
