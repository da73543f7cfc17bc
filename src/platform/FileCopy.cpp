#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quild::platform {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The folder part of a host path, with its final "/".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A folder that cannot be opened for reading (write and search rights only)
// cannot be synced either, and does not fail the copy; a sync that fails does.
bool syncFolder(const std::string& folder) {
  const Descriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return !directory.valid() || ::fsync(directory.get()) == 0 || errno == EINVAL;
}

// A new file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::string folder = folderOf(target);
    // A name starting with "." is never a DOS name, so no search finds it.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      path_ = folder + ".quild-copy-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    created_ = fd_ >= 0;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !renamed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, so that a late write error is seen before the rename.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0 || errno == EINTR; }
  bool renameOnto(const std::string& target) {
    renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
    return renamed_;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool renamed_ = false;
};

bool noRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

CopyFailure writeFailure(int error) { return noRoom(error) ? CopyFailure::DiskFull : CopyFailure::CreateFailed; }

CopyFailure pour(int from, int into) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CopyFailure::ReadFailed;
    if (got == 0) return CopyFailure::None;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(into, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return writeFailure(errno);
      done += put;
    }
  }
}

}  // namespace

CopyFailure copyReplacing(const std::string& source, const std::string& target) {
  const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  if (!in.valid() || ::fstat(in.get(), &info) != 0) return CopyFailure::ReadFailed;
  TemporaryFile copy(target);
  if (!copy.valid()) return writeFailure(errno);
  if (const CopyFailure poured = pour(in.get(), copy.fd()); poured != CopyFailure::None) return poured;
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ::futimens(copy.fd(), times);
  // A batch file deletes the upload right after its copy, so the copy must be
  // on the disk before this returns: its bytes before it replaces the target,
  // so that a failure still leaves the target as it was, and its name after.
  if (::fsync(copy.fd()) != 0) return writeFailure(errno);
  if (!copy.close()) return writeFailure(errno);
  if (!copy.renameOnto(target)) return CopyFailure::CreateFailed;
  return syncFolder(folderOf(target)) ? CopyFailure::None : writeFailure(errno);
}

CopyFailure copyIntoDevice(const std::string& source, const std::string& device) {
  const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return CopyFailure::ReadFailed;
  const Descriptor out(::open(device.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!out.valid()) return CopyFailure::CreateFailed;
  return pour(in.get(), out.get());
}

}  // namespace quild::platform
