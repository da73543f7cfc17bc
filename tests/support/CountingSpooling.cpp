#include "support/CountingSpooling.h"

namespace quild::test {

using platform::DosError;

namespace {

std::string entry(const char* call, std::string_view name) { return std::string(call) + ' ' + std::string(name); }

}  // namespace

DosError CountingSpooling::makeFolders(std::string_view name) {
  if (const auto error = plan_.fault(entry("folders", name)); error && *error != DosError::None) return *error;
  return real_.makeFolders(name);
}

platform::OpenResult CountingSpooling::createExclusive(std::string_view name) {
  if (const auto error = plan_.fault(entry("exclusive", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.createExclusive(name));
}

platform::OpenResult CountingSpooling::createUnnamed(std::string_view folder) {
  if (const auto error = plan_.fault(entry("unnamed", folder)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.createUnnamed(folder));
}

DosError CountingSpooling::nameFile(int handle, std::string_view name) {
  if (const auto error = plan_.fault(entry("name", name)); error && *error != DosError::None) return *error;
  return real_.nameFile(handle, name);
}

DosError CountingSpooling::discardUnnamed(int handle) {
  plan_.closed(handle);
  if (const auto error = plan_.fault("discard"); error && *error != DosError::None) {
    closer_.close(handle);
    return *error;
  }
  return real_.discardUnnamed(handle);
}

DosError CountingSpooling::replaceFile(int handle, std::string_view name, platform::FileId replaced) {
  if (const auto error = plan_.fault(entry("replace", name)); error && *error != DosError::None) return *error;
  return real_.replaceFile(handle, name, replaced);
}

DosError CountingSpooling::carryOver(int replaced, std::uint64_t size, int replacement) {
  if (const auto error = plan_.fault("carry over"); error && *error != DosError::None) return *error;
  return real_.carryOver(replaced, size, replacement);
}

DosError CountingSpooling::syncFolderOf(std::string_view name) {
  if (const auto error = plan_.fault(entry("sync folder", name)); error && *error != DosError::None) return *error;
  return real_.syncFolderOf(name);
}

platform::OpenResult CountingSpooling::openToAppend(std::string_view name) {
  if (const auto error = plan_.fault(entry("append", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.openToAppend(name));
}

platform::OpenResult CountingSpooling::openLocked(std::string_view name) {
  if (const auto error = plan_.fault(entry("locked", name)); error && *error != DosError::None) return {*error};
  return plan_.opened(real_.openLocked(name));
}

}  // namespace quild::test
