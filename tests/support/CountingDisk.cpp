/*
 * Stands between the code under test and the real disk: a call is first put to the plan as a line
 * of text, and only then, if the plan lets it, passed on. Handles that the real disk opens are
 * reported to the plan, which lets the handle side tell later which kind of handle is being
 * closed. A planned error returns before the real disk is touched, so a refused call leaves no
 * trace there.
 */
#include "support/CountingDisk.h"

namespace quild::test {

using platform::DosError;

namespace {

// Joins call and name with one space: "open" and "A.TXT" give "open A.TXT".
std::string entry(const char* call, std::string_view name) { return std::string(call) + ' ' + std::string(name); }

}  // namespace

platform::OpenResult CountingDisk::open(std::string_view name) {
  // A fault of None means a transfer that stops short, which an open cannot do, so it falls
  // through to the real call.
  if (const auto error = plan_.fault(entry("open", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.open(name));
}

platform::OpenResult CountingDisk::openFollowingLink(std::string_view name) {
  if (const auto error = plan_.fault(entry("follow", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.openFollowingLink(name));
}

platform::OpenResult CountingDisk::createNew(std::string_view name) {
  if (const auto error = plan_.fault(entry("create", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.createNew(name));
}

platform::FindResult CountingDisk::find(std::string_view pattern) {
  if (const auto error = plan_.fault(entry("find", pattern)); error && *error != DosError::None) return {*error, {}};
  return real_.find(pattern);
}

DosError CountingDisk::remove(std::string_view name) {
  if (const auto error = plan_.fault(entry("remove", name)); error && *error != DosError::None) return *error;
  return real_.remove(name);
}

platform::FileInfo CountingDisk::inspect(std::string_view name, bool followLink) {
  // `followLink` is not part of the logged text, so a plan cannot tell the two kinds of look apart
  // by it.
  if (const auto error = plan_.fault(entry("inspect", name)); error && *error != DosError::None) {
    return {*error, platform::FileKind::Missing, {}, false, {}};
  }
  return real_.inspect(name, followLink);
}

platform::Permissions CountingDisk::permissions(std::string_view name) {
  if (const auto error = plan_.fault(entry("permissions", name)); error && *error != DosError::None) {
    platform::Permissions refused;
    refused.error = *error;
    return refused;
  }
  return real_.permissions(name);
}

platform::OpenResult CountingDisk::holdFolderOf(std::string_view name) {
  if (const auto error = plan_.fault(entry("hold", name)); error && *error != DosError::None) return {*error};
  // Only a hold that succeeded has a handle to report. It goes to holding() rather than opened(),
  // so that its close can be logged as "release" and not as "close".
  const auto held = real_.holdFolderOf(name);
  if (held.error == DosError::None) plan_.holding(held.handle);
  return held;
}

DosError CountingDisk::changeDirectory(std::string_view name) {
  if (const auto error = plan_.fault(entry("cd", name)); error && *error != DosError::None) return *error;
  return real_.changeDirectory(name);
}

platform::OpenResult CountingDisk::openOutput(std::string_view name, bool append) {
  if (const auto error = plan_.fault(entry("output", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.openOutput(name, append));
}

platform::CopyResult CountingDisk::copy(int source, std::string_view target, const std::set<platform::FileId>& keep) {
  // Here a fault of None fails the call too: whatever error is planned, the caller gets DiskFull
  // and the real copy is never started.
  if (plan_.fault(entry("copy", target))) return {platform::CopyFailure::DiskFull, {}};
  return real_.copy(source, target, keep);
}

}  // namespace quild::test
