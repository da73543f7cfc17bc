#include "platform/PosixHost.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/DosNames.h"
#include "platform/DosPattern.h"
#include "platform/ErrnoMap.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"
#include "platform/Keyboard.h"
#include "platform/SignalGuard.h"

namespace quild::platform {

namespace {

std::string canonicalFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : folder;
}

bool readOnly(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

FileKind kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return FileKind::File;
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  if (S_ISLNK(info.st_mode)) return FileKind::Link;
  if (S_ISCHR(info.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

// An open's refusal: with O_NOFOLLOW a link at the end of the name is ELOOP,
// and a link is not a file that may be opened.
DosError openRefusal(int error) { return error == ELOOP ? DosError::AccessDenied : errnoToDos(error); }

// The folder part of a name as written ("C:\UP\" of "C:\UP\*.ZIP"), as a name
// of that folder: a bare drive or nothing at all is the current folder there.
std::string folderNameOf(std::string_view name) {
  std::string folder(folderPart(name));
  if (folder.empty() || folder.back() == ':') folder += '.';
  return folder;
}

// Anything but a folder: a link, a FIFO and the like are reported as well as
// ordinary files, so that a deletion can take them away (never following
// them) or say why it leaves them.
bool searchable(const std::string& path) {
  const EntryKind kind = entryKind(path);
  return kind != EntryKind::Folder && kind != EntryKind::Missing;
}

// The first locale variable that is set decides, as for setlocale(3).
bool utf8Locale(const std::vector<std::string>& environment) {
  for (const std::string_view prefix : {"LC_ALL=", "LC_CTYPE=", "LANG="}) {
    for (const auto& entry : environment) {
      if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
      std::string value;
      for (const char c : entry.substr(prefix.size())) {
        if (c != '-') value += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
      }
      return value.find("utf8") != std::string::npos;
    }
  }
  return false;
}

}  // namespace

PosixHost::PosixHost(const std::vector<std::string>& environment)
    : names_(DriveMap::fromEnvironment(environment, canonicalFolder)), utf8_(utf8Locale(environment)) {
  SignalGuard::instance().begin();
  printerPath_ = "/dev/lp0";
  for (const auto& entry : environment) {
    if (entry.rfind("QUILD_PRINTER=", 0) == 0) printerPath_ = entry.substr(14);
  }
}

PosixHost::~PosixHost() {
  if (printer_ >= 0) ::close(printer_);
  Keyboard::instance().release();
  SignalGuard::instance().end();
}

OpenResult PosixHost::opened(int fd, bool device, const std::string& path, bool forWriting) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const DosError error = errnoToDos(errno);
    ::close(fd);
    return {error};
  }
  // What the name led to when it was opened: only an ordinary file, but for
  // the devices a DOS name names.
  if (device ? !S_ISCHR(info.st_mode) : (!S_ISREG(info.st_mode) || (forWriting && readOnly(info)))) {
    ::close(fd);
    return {DosError::AccessDenied};
  }
  if (device) devices_.insert(fd);
  return {DosError::None, fd, device, idOf(info), static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, path};
}

OpenResult PosixHost::open(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error};
  // O_NONBLOCK: a FIFO put in the file's place opens at once, to be refused.
  const int fd = ::open(target.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {openRefusal(errno)};
  ::fcntl(fd, F_SETFL, 0);
  return opened(fd, target.device, target.path);
}

OpenResult PosixHost::createNew(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return openDeviceForWriting(target.path);
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return {target.error};
  if (target.error == DosError::None) {
    // Only an ordinary file of that name is replaced; a link or anything else
    // stays as it is, and so does the file it leads to.
    struct stat there;
    if (::lstat(target.path.c_str(), &there) == 0) {
      if (!S_ISREG(there.st_mode) || readOnly(there)) return {DosError::AccessDenied};
      if (::unlink(target.path.c_str()) != 0) return {errnoToDos(errno)};
    }
  }
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return {errno == EEXIST ? DosError::AccessDenied : openRefusal(errno)};
  return opened(fd, false, target.path);
}

IoResult PosixHost::read(int handle, std::span<char> into) {
  // A terminal delivers what has been typed so far; only a file fills the buffer.
  const bool device = devices_.count(handle) != 0;
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::read(handle, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errnoToDos(errno), done};
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (device) break;
  }
  return {DosError::None, done};
}

IoResult PosixHost::write(int handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // No room is not an error of its own: the write stops short, as on DOS.
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (put < 0) return {errnoToDos(errno), done};
    done += static_cast<std::size_t>(put);
  }
  return {DosError::None, done};
}

DosError PosixHost::close(int handle) {
  devices_.erase(handle);
  return ::close(handle) == 0 || errno == EINTR ? DosError::None : errnoToDos(errno);
}

FindResult PosixHost::find(std::string_view pattern) {
  const std::string_view namePart = lastPart(pattern);
  const HostName folder = names_.map(folderNameOf(pattern));
  if (folder.error != DosError::None || folder.device) {
    return {folder.error == DosError::InvalidDrive ? DosError::InvalidDrive : DosError::FileNotFound, {}};
  }
  // A plain short name matches only itself in any letter case, so it is
  // looked up as an open looks it up (the spelling as written first), not
  // searched for: reading a folder of thousands of uploads for every DEL
  // would cost more than the rest of the command. Only when that entry is a
  // folder do its other spellings count.
  if (!hasWildcards(namePart) && isPlainName(namePart)) {
    const auto entry = names_.entryIgnoringCase(folder.path, namePart);
    if (!entry) return {DosError::FileNotFound, {}};
    if (searchable(joinedPath(folder.path, *entry))) return {DosError::None, {*entry}};
    FindResult result;
    for (auto& spelling : names_.entriesIgnoringCase(folder.path, namePart)) {
      if (searchable(joinedPath(folder.path, spelling))) result.names.push_back(std::move(spelling));
    }
    if (result.names.empty()) result.error = DosError::FileNotFound;
    return result;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.path.c_str()), ::closedir);
  if (!dir) return {DosError::FileNotFound, {}};
  const DosPattern matcher(namePart);
  FindResult result;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (matcher.matches(name) && searchable(joinedPath(folder.path, name))) result.names.push_back(name);
  }
  std::sort(result.names.begin(), result.names.end());
  if (result.names.empty()) result.error = DosError::FileNotFound;
  return result;
}

DosError PosixHost::remove(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return target.error;
  if (target.device) return DosError::AccessDenied;
  struct stat there;
  if (::lstat(target.path.c_str(), &there) != 0) return errnoToDos(errno);
  if (S_ISDIR(there.st_mode) || readOnly(there)) return DosError::AccessDenied;
  return ::unlink(target.path.c_str()) == 0 ? DosError::None : errnoToDos(errno);
}

FileInfo PosixHost::inspect(std::string_view name, bool followLink) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error, FileKind::Missing, {}, false, target.path};
  if (target.device) return {DosError::None, FileKind::Device, {}, false, target.path};
  struct stat info;
  const int found = followLink ? ::stat(target.path.c_str(), &info) : ::lstat(target.path.c_str(), &info);
  if (found != 0) return {errnoToDos(errno), FileKind::Missing, {}, false, target.path};
  return {DosError::None, kindOf(info), idOf(info), readOnly(info), target.path};
}

OpenResult PosixHost::holdFolderOf(std::string_view name) {
  const HostName folder = names_.map(folderNameOf(name));
  if (folder.error != DosError::None) return {folder.error == DosError::FileNotFound ? DosError::PathNotFound : folder.error};
  if (folder.device) return {DosError::PathNotFound};
  const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  if (const DosError refused = lockAtOnce(fd); refused != DosError::None) {
    ::close(fd);
    return {refused};
  }
  return {DosError::None, fd};
}

DosError PosixHost::lockAtOnce(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return DosError::None;
  return errno == EWOULDBLOCK ? DosError::SharingViolation : errnoToDos(errno);
}

char PosixHost::currentDrive() { return names_.currentDrive(); }

std::optional<std::string> PosixHost::currentDirectory(char drive) { return names_.currentDirectory(drive); }

DosError PosixHost::changeDirectory(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return target.error;
  if (target.device || targetKind(target.path) != EntryKind::Folder) return DosError::PathNotFound;
  if (::chdir(target.path.c_str()) != 0) return errnoToDos(errno);
  names_.currentFolderChanged();
  return DosError::None;
}

OpenResult PosixHost::openOutput(std::string_view name, bool append) {
  const HostName target = names_.map(name);
  if (target.device) return openDeviceForWriting(target.path);
  OpenResult result = openForWriting(target, O_WRONLY | (append ? O_APPEND : 0), 0666);
  if (result.error == DosError::None && !append && ::ftruncate(result.handle, 0) != 0) {
    close(result.handle);
    return {DosError::AccessDenied};
  }
  return result;
}

OpenResult PosixHost::openDeviceForWriting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  return opened(fd, true, path);
}

OpenResult PosixHost::openForWriting(const HostName& target, int flags, mode_t mode) {
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return {target.error};
  // O_NONBLOCK: a FIFO put in the file's place opens at once, to be refused.
  const int fd = ::open(target.path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  // ENXIO: a FIFO that nobody reads, which nothing may wait for.
  if (fd < 0) return {errno == ENXIO ? DosError::AccessDenied : openRefusal(errno)};
  OpenResult result = opened(fd, false, target.path, true);
  if (result.error == DosError::None) ::fcntl(fd, F_SETFL, flags & O_APPEND);
  return result;
}

CopyResult PosixHost::copy(int source, std::string_view target, const std::set<FileId>& keep) {
  const HostName to = names_.map(target);
  if (to.error == DosError::InvalidDrive) return {CopyFailure::InvalidDrive, {}};
  if (to.device) return copyIntoDevice(source, to.path);
  if (to.error != DosError::None && to.error != DosError::FileNotFound) return {CopyFailure::PathNotFound, {}};
  if (to.entry.empty()) return {CopyFailure::PathNotFound, {}};
  return copyIntoFile(source, to, keep, [&] { return names_.entryIgnoringCase(to.folder, to.entry); });
}

}  // namespace quild::platform
