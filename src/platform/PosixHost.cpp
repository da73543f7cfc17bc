#include "platform/PosixHost.h"

#include <cstdlib>
#include <memory>

#include "platform/Keyboard.h"
#include "platform/SignalGuard.h"

namespace quild::platform {

namespace {

std::string canonicalFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : folder;
}

}  // namespace

PosixHost::Lifetime::Lifetime() { SignalGuard::instance().begin(); }

// The keyboard goes back before the signals, so that the terminal's mode is
// put back while the guard still owns it.
PosixHost::Lifetime::~Lifetime() {
  Keyboard::instance().release();
  SignalGuard::instance().end();
}

PosixHost::PosixHost(const std::vector<std::string>& environment)
    : names_(DriveMap::fromEnvironment(environment, canonicalFolder)),
      disk(names_, devices_),
      handles(devices_),
      terminal(environment),
      programs(names_),
      spooling(names_, devices_) {}

}  // namespace quild::platform
