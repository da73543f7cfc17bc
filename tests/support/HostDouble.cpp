#include "support/HostDouble.h"

namespace quild::test {

using platform::DosError;

std::optional<DosError> HostDouble::fault(std::string entry) {
  ++calls_;
  log_.push_back(std::move(entry));
  if (calls_ != failAt_) return std::nullopt;
  return failWith_;
}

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
  if (const auto error = fault("write")) {
    // A full disk: half of the bytes find room.
    if (*error == DosError::None) return real_.write(handle, bytes.substr(0, bytes.size() / 2));
    return {*error, 0};
  }
  return real_.write(handle, bytes);
}

DosError HostDouble::close(int handle) {
  handles_.erase(handle);
  const bool hold = holds_.erase(handle) != 0;
  if (const auto error = fault(hold ? "release" : "close"); error && *error != DosError::None) {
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
  if (const auto error = fault("copy " + std::string(target))) return {platform::CopyFailure::DiskFull, {}};
  return real_.copy(source, target, keep);
}

platform::ProgramResult HostDouble::runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& environment,
                                               platform::StandardHandles handles) {
  if (const auto error = fault("run " + std::string(program)); error && *error != DosError::None) return {*error};
  if (beforeProgram) beforeProgram();
  ++programsRun_;
  return real_.runProgram(program, arguments, environment, handles);
}

}  // namespace quild::test
