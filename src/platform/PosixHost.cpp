#include "platform/PosixHost.h"

#include <dirent.h>
#include <poll.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/DosCase.h"
#include "platform/DosPattern.h"
#include "platform/ErrnoMap.h"
#include "platform/HostFiles.h"
#include "platform/Keyboard.h"
#include "platform/Spawn.h"
#include "platform/TerminalMode.h"

extern char** environ;

namespace quild::platform {

namespace {

std::string canonicalFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : folder;
}

bool ownerMayWrite(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }

// A host file the layer may hand out: directories are refused as DOS does,
// and so is anything that is neither a file nor a character device (a FIFO
// would block the run). A file without its owner's write bit is read-only,
// even to root.
DosError checkAttributes(const std::string& path, Access access) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errnoToDos(errno);
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return DosError::AccessDenied;
  if (access == Access::Write && S_ISREG(info.st_mode) && !ownerMayWrite(info)) return DosError::AccessDenied;
  return DosError::None;
}

bool isCharacterDevice(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

PosixHost::PosixHost(std::vector<std::string> arguments, std::vector<std::string> environment)
    : arguments_(std::move(arguments)),
      environment_(std::move(environment)),
      names_(DriveMap::fromEnvironment(environment_, canonicalFolder)) {
  // A closed pipe on standard output must not kill the run before its files
  // are closed; writes to it simply go nowhere.
  ::signal(SIGPIPE, SIG_IGN);
  printerPath_ = "/dev/lp0";
  for (const auto& entry : environment_) {
    if (entry.rfind("QUILD_PRINTER=", 0) == 0) printerPath_ = entry.substr(14);
  }
}

PosixHost::~PosixHost() {
  if (printer_ >= 0) ::close(printer_);
  Keyboard::instance().release();
}

OpenResult PosixHost::open(std::string_view name, Access access) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error};
  if (!target.device) {
    if (const DosError refused = checkAttributes(target.path, access); refused != DosError::None) return {refused};
  }
  const int flags = (access == Access::Read ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NOCTTY;
  const int fd = ::open(target.path.c_str(), flags);
  if (fd < 0) return {errnoToDos(errno)};
  const bool device = target.device || isCharacterDevice(fd);
  if (device) devices_.insert(fd);
  return {DosError::None, fd, device};
}

DosError PosixHost::create(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return target.error;
  if (target.device) return DosError::None;
  if (target.path.empty()) return DosError::FileNotFound;
  if (target.error == DosError::None) {
    if (const DosError refused = checkAttributes(target.path, Access::Write); refused != DosError::None) {
      return refused;
    }
  }
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errnoToDos(errno);
  ::close(fd);
  return DosError::None;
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

DosError PosixHost::truncate(int handle) {
  // Cutting a file that is empty already changes nothing, but would make the
  // file system write it out in full at its close.
  struct stat info;
  if (::fstat(handle, &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size == 0)) return DosError::None;
  if (::ftruncate(handle, 0) != 0 || ::lseek(handle, 0, SEEK_SET) < 0) return errnoToDos(errno);
  return DosError::None;
}

DosError PosixHost::close(int handle) {
  devices_.erase(handle);
  return ::close(handle) == 0 || errno == EINTR ? DosError::None : errnoToDos(errno);
}

FindResult PosixHost::find(std::string_view pattern) {
  const auto split = pattern.find_last_of("\\/:");
  const std::string_view namePart = split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  std::string folderName(split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1));
  // A bare drive ("C:") or nothing at all is the current folder there.
  if (folderName.empty() || folderName.back() == ':') folderName += '.';
  const HostName folder = names_.map(folderName);
  if (folder.error != DosError::None || folder.device) {
    return {folder.error == DosError::InvalidDrive ? DosError::InvalidDrive : DosError::FileNotFound, {}};
  }
  // A plain short name matches only itself, so it is looked up as the name
  // reported will be, not searched for: reading a folder of thousands of
  // uploads for every DEL would cost more than the rest of the command.
  if (!DosPattern::hasWildcards(namePart) && DosPattern::isShortName(namePart)) {
    std::string name = dosUpperCase(namePart);
    const auto entry = entryIgnoringCase(folder.path, name);
    if (entry && kindOf(*entry) == FileKind::File) return {DosError::None, {std::move(name)}};
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.path.c_str()), ::closedir);
  if (!dir) return {DosError::FileNotFound, {}};
  const DosPattern matcher(namePart);
  std::vector<std::string> hostNames;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!matcher.matches(name)) continue;
    struct stat info;
    const std::string path = (folder.path == "/" ? "/" : folder.path + "/") + name;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    hostNames.push_back(name);
  }
  std::sort(hostNames.begin(), hostNames.end());
  FindResult result;
  for (const auto& name : hostNames) result.names.push_back(dosUpperCase(name));
  if (result.names.empty()) result.error = DosError::FileNotFound;
  return result;
}

OpenResult PosixHost::holdFolderOf(std::string_view name) {
  const auto split = name.find_last_of("\\/:");
  std::string folderName(split == std::string_view::npos ? std::string_view() : name.substr(0, split + 1));
  if (folderName.empty() || folderName.back() == ':') folderName += '.';
  const HostName folder = names_.map(folderName);
  if (folder.error != DosError::None) return {folder.error == DosError::FileNotFound ? DosError::PathNotFound : folder.error};
  if (folder.device) return {DosError::PathNotFound};
  const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const DosError error = errno == EWOULDBLOCK ? DosError::SharingViolation : errnoToDos(errno);
    ::close(fd);
    return {error};
  }
  return {DosError::None, fd, false};
}

DosError PosixHost::remove(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return target.error;
  if (target.device) return DosError::AccessDenied;
  if (const DosError refused = checkAttributes(target.path, Access::Write); refused != DosError::None) return refused;
  return ::unlink(target.path.c_str()) == 0 ? DosError::None : errnoToDos(errno);
}

char PosixHost::currentDrive() { return names_.currentDrive(); }

std::optional<std::string> PosixHost::currentDirectory(char drive) { return names_.currentDirectory(drive); }

bool PosixHost::isConsole(StdHandle handle) {
  return ::isatty(handle == StdHandle::Input ? STDIN_FILENO : STDOUT_FILENO) == 1;
}

TerminalSize PosixHost::terminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

bool PosixHost::utf8Terminal() {
  // The first locale variable that is set decides, as for setlocale(3).
  for (const std::string_view prefix : {"LC_ALL=", "LC_CTYPE=", "LANG="}) {
    for (const auto& entry : environment_) {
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

namespace {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void PosixHost::writeOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void PosixHost::writeError(std::string_view bytes) { writeAll(STDERR_FILENO, bytes); }

std::optional<std::pair<int, int>> PosixHost::cursorPosition() {
  if (!isConsole(StdHandle::Input) || !isConsole(StdHandle::Output)) return std::nullopt;
  const TerminalMode mode;
  if (!mode.active()) return std::nullopt;
  writeOutput("\x1b[6n");
  // The answer is ESC [ row ; column R; a terminal that does not answer
  // within a second is taken to have no cursor report.
  std::string answer;
  while (answer.size() < 32) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 1000) <= 0) return std::nullopt;
    char c;
    if (::read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
    answer += c;
    if (c == 'R') break;
  }
  int row = 0;
  int column = 0;
  const auto start = answer.rfind("\x1b[");
  if (start == std::string::npos || std::sscanf(answer.c_str() + start, "\x1b[%d;%dR", &row, &column) != 2) {
    return std::nullopt;
  }
  return std::pair{row, column};
}

void PosixHost::takeKeyboard() { Keyboard::instance().take(); }

void PosixHost::releaseKeyboard() { Keyboard::instance().release(); }

const std::atomic<unsigned>& PosixHost::keyRequests() { return Keyboard::instance().requests(); }

unsigned PosixHost::takeKeyRequests() { return Keyboard::instance().takeRequests(); }

void PosixHost::discardTypedKeys() { Keyboard::instance().discardTypedKeys(); }

bool PosixHost::waitForKey() { return Keyboard::instance().waitForKey(); }

void PosixHost::idlePause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

DosError PosixHost::printerWrite(std::string_view bytes) {
  if (printer_ < 0) {
    // A file may stand for the printer and is made when missing; a device never is.
    const bool device = printerPath_.rfind("/dev/", 0) == 0;
    printer_ = ::open(printerPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT), 0666);
    if (printer_ < 0) return DosError::DeviceNotReady;
  }
  const IoResult written = write(printer_, bytes);
  return written.error == DosError::None && written.count == bytes.size() ? DosError::None : DosError::DeviceNotReady;
}

std::vector<std::string> PosixHost::arguments() { return arguments_; }

std::vector<std::string> PosixHost::environment() { return environment_; }

DosError PosixHost::runProgram(std::string_view program, const std::vector<std::string>& arguments) {
  const HostName target = names_.map(program);
  if (target.error != DosError::None) return target.error;
  if (target.device) return DosError::AccessDenied;
  std::vector<std::string> words{target.path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return spawnAndWait(target.path, std::move(words), environment_);
}

std::string PosixHost::bundledInterpreter() {
  std::string self(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0) return "quild-command";
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + "quild-command";
}

}  // namespace quild::platform
