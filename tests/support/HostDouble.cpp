#include "support/HostDouble.h"

namespace quild::test {

using platform::DosError;

std::optional<DosError> HostDouble::fault() {
  ++calls_;
  if (calls_ != failAt_) return std::nullopt;
  return failWith_;
}

platform::OpenResult HostDouble::open(std::string_view name, platform::Access access) {
  if (const auto error = fault(); error && *error != DosError::None) return {*error};
  return real_.open(name, access);
}

DosError HostDouble::create(std::string_view name) {
  if (const auto error = fault(); error && *error != DosError::None) return *error;
  return real_.create(name);
}

platform::IoResult HostDouble::read(int handle, std::span<char> into) {
  if (const auto error = fault(); error && *error != DosError::None) return {*error, 0};
  return real_.read(handle, into);
}

platform::IoResult HostDouble::write(int handle, std::string_view bytes) {
  if (const auto error = fault()) {
    // A full disk: half of the bytes find room.
    if (*error == DosError::None) return real_.write(handle, bytes.substr(0, bytes.size() / 2));
    return {*error, 0};
  }
  return real_.write(handle, bytes);
}

DosError HostDouble::truncate(int handle) {
  if (const auto error = fault(); error && *error != DosError::None) return *error;
  return real_.truncate(handle);
}

DosError HostDouble::close(int handle) {
  if (const auto error = fault(); error && *error != DosError::None) {
    real_.close(handle);
    return *error;
  }
  return real_.close(handle);
}

platform::FindResult HostDouble::find(std::string_view pattern) {
  if (const auto error = fault(); error && *error != DosError::None) return {*error, {}};
  return real_.find(pattern);
}

DosError HostDouble::remove(std::string_view name) {
  if (const auto error = fault(); error && *error != DosError::None) return *error;
  return real_.remove(name);
}

DosError HostDouble::runProgram(std::string_view program, const std::vector<std::string>& arguments) {
  if (const auto error = fault(); error && *error != DosError::None) return *error;
  ++programsRun_;
  return real_.runProgram(program, arguments);
}

}  // namespace quild::test
