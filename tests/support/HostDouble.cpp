/*
 * Puts a planned failure or an ending signal in the way of calls to a real host. The host methods
 * here first go through fault, which numbers and logs the call and may answer with an error;
 * without one, most of them pass the call on to real_. Handles that come back are kept in handles_
 * or holds_ until they are closed or discarded, so a test can look for leaks. Since one counter
 * runs across all these methods, adding or reordering a host call in the tested code shifts the
 * number at which a planned failure strikes.
 */
#include "support/HostDouble.h"

namespace quild::test {

using platform::DosError;

// The call is counted and logged before anything can stop it, so a failed call has its log entry
// too. With failAt_ at 3, calls 1 and 2 return nullopt, call 3 returns failWith_, and call 4 goes
// through again. Once ended_ is set, each later call gets DosError::Other, whatever failAt_ says.
// failWith_ may be DosError::None: write and readAt take that as a half transfer, copy as a
// failure, and the other methods that look at the result as no failure.
std::optional<DosError> HostDouble::fault(std::string entry) {
  ++calls_;
  log_.push_back(std::move(entry));
  if (!ended_ && !deferred_ && signalCame()) end();
  if (ended_) return DosError::Other;
  if (calls_ != failAt_) return std::nullopt;
  return failWith_;
}

// Records a handle on success alone, as a failed result carries no handle that would have to be
// closed.
platform::OpenResult HostDouble::opened(platform::OpenResult result) {
  if (result.error == DosError::None) handles_.insert(result.handle);
  return result;
}

platform::OpenResult HostDouble::open(std::string_view name) {
  if (const auto error = fault("open " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.open(name));
}

platform::OpenResult HostDouble::createNew(std::string_view name) {
  if (const auto error = fault("create " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.createNew(name));
}

platform::IoResult HostDouble::read(int handle, std::span<char> into) {
  if (const auto error = fault("read"); error && *error != DosError::None) return {*error, 0};
  return real_.read(handle, into);
}

platform::IoResult HostDouble::write(int handle, std::string_view bytes) {
  // Tests for a planned fault first and for None second, because here None has a meaning of its
  // own: 5 bytes become a real write of 2, and the caller sees whatever count the real host
  // reports for those.
  if (const auto error = fault("write")) {
    // A full disk: half of the bytes find room.
    if (*error == DosError::None) return real_.write(handle, bytes.substr(0, bytes.size() / 2));
    return {*error, 0};
  }
  return real_.write(handle, bytes);
}

// The handle leaves both sets before fault is asked, so a planned failure does not leave it
// counted as open. The set it was in picks the log entry: "release" for a held folder, "close" for
// a file.
DosError HostDouble::close(int handle) {
  handles_.erase(handle);
  const bool hold = holds_.erase(handle) != 0;
  if (const auto error = fault(hold ? "release" : "close"); error && *error != DosError::None) {
    // The caller is told of an error, but the real handle is closed all the same; otherwise each
    // planned close failure would leak a descriptor into the rest of the test process.
    real_.close(handle);
    return *error;
  }
  return real_.close(handle);
}

platform::FindResult HostDouble::find(std::string_view pattern) {
  if (const auto error = fault("find " + std::string(pattern)); error && *error != DosError::None) return {*error, {}};
  return real_.find(pattern);
}

DosError HostDouble::remove(std::string_view name) {
  if (const auto error = fault("remove " + std::string(name)); error && *error != DosError::None) return *error;
  return real_.remove(name);
}

platform::FileInfo HostDouble::inspect(std::string_view name, bool followLink) {
  if (const auto error = fault("inspect " + std::string(name)); error && *error != DosError::None) {
    return {*error, platform::FileKind::Missing, {}, false, {}};
  }
  return real_.inspect(name, followLink);
}

// Keeps its handles in holds_ rather than handles_, which is how close later tells a folder being
// let go from a file being closed.
platform::OpenResult HostDouble::holdFolderOf(std::string_view name) {
  if (const auto error = fault("hold " + std::string(name)); error && *error != DosError::None) return {*error};
  const auto held = real_.holdFolderOf(name);
  if (held.error == DosError::None) holds_.insert(held.handle);
  return held;
}

DosError HostDouble::changeDirectory(std::string_view name) {
  if (const auto error = fault("cd " + std::string(name)); error && *error != DosError::None) return *error;
  return real_.changeDirectory(name);
}

platform::OpenResult HostDouble::openOutput(std::string_view name, bool append) {
  if (const auto error = fault("output " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.openOutput(name, append));
}

platform::CopyResult HostDouble::copy(int source, std::string_view target, const std::set<platform::FileId>& keep) {
  // Any planned fault, None included, becomes DiskFull with nothing copied; the planned error code
  // itself is not passed on. After the run has ended, copies report DiskFull too.
  if (const auto error = fault("copy " + std::string(target))) return {platform::CopyFailure::DiskFull, {}};
  return real_.copy(source, target, keep);
}

platform::ProgramResult HostDouble::runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& environment,
                                               platform::StandardHandles handles) {
  if (const auto error = fault("run " + std::string(program)); error && *error != DosError::None) return {*error};
  // The hook runs after the fault check and before the start, so a test can change the disk at the
  // last moment. A start that fails by plan neither runs the hook nor counts in programsRun_.
  if (beforeProgram) beforeProgram();
  ++programsRun_;
  return real_.runProgram(program, arguments, environment, handles);
}

DosError HostDouble::makeFolders(std::string_view name) {
  if (const auto error = fault("folders " + std::string(name)); error && *error != DosError::None) return *error;
  return real_.makeFolders(name);
}

platform::OpenResult HostDouble::createExclusive(std::string_view name) {
  if (const auto error = fault("exclusive " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.createExclusive(name));
}

platform::OpenResult HostDouble::createUnnamed(std::string_view folder) {
  if (const auto error = fault("unnamed " + std::string(folder)); error && *error != DosError::None) return {*error};
  return opened(real_.createUnnamed(folder));
}

// The handle stays in handles_: giving the file a name does not close it, so the caller still has
// to.
DosError HostDouble::nameFile(int handle, std::string_view name) {
  if (const auto error = fault("name " + std::string(name)); error && *error != DosError::None) return *error;
  return real_.nameFile(handle, name);
}

DosError HostDouble::discardUnnamed(int handle) {
  handles_.erase(handle);
  if (const auto error = fault("discard"); error && *error != DosError::None) {
    // As in close, the real handle is let go even when the caller is handed a planned error.
    real_.close(handle);
    return *error;
  }
  return real_.discardUnnamed(handle);
}

platform::OpenResult HostDouble::openToAppend(std::string_view name) {
  if (const auto error = fault("append " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.openToAppend(name));
}

platform::OpenResult HostDouble::openLocked(std::string_view name) {
  if (const auto error = fault("locked " + std::string(name)); error && *error != DosError::None) return {*error};
  return opened(real_.openLocked(name));
}

platform::IoResult HostDouble::readAt(int handle, std::uint64_t offset, std::span<char> into) {
  if (const auto error = fault("read at")) {
    // A short read by plan: a 512-byte buffer is offered to the real host as its first 256 bytes,
    // and the rest of `into` is left untouched.
    if (*error == DosError::None) return real_.readAt(handle, offset, into.first(into.size() / 2));
    return {*error, 0};
  }
  return real_.readAt(handle, offset, into);
}

DosError HostDouble::truncate(int handle, std::uint64_t size) {
  if (const auto error = fault("truncate"); error && *error != DosError::None) return *error;
  return real_.truncate(handle, size);
}

DosError HostDouble::sync(int handle) {
  if (const auto error = fault("sync"); error && *error != DosError::None) return *error;
  return real_.sync(handle);
}

std::int64_t HostDouble::unixTime() {
  // The result is dropped because a time cannot carry an error. The call still takes a number, so
  // a failure planned for it is used up without effect, while a signal can still end the run here.
  fault("clock");
  return clock ? *clock : real_.unixTime();
}

int HostDouble::processId() {
  fault("pid");
  return real_.processId();
}

// Returns at once; the length asked for is found in the log, as "sleep 250" for 250 milliseconds.
void HostDouble::sleepFor(int milliseconds) { fault("sleep " + std::to_string(milliseconds)); }

void HostDouble::deferEndingSignals() {
  // Comes before deferred_ is set, so a signal that has arrived by this call still ends the run
  // instead of being held back.
  fault("defer");
  if (!ended_) deferred_ = true;
}

bool HostDouble::endingSignalWaiting() {
  fault("waiting");
  // True while a signal is held back by deferral. Without deferral the fault call above has
  // already acted on the signal, so there is nothing left to wait.
  return !ended_ && deferred_ && signalCame();
}

void HostDouble::allowEndingSignals() {
  // Still runs under the deferral, so the signal is not acted on inside fault but below, once
  // deferred_ is cleared. That ends the run within this call rather than at the next host call.
  fault("allow");
  deferred_ = false;
  if (!ended_ && signalCame()) end();
}

}  // namespace quild::test
