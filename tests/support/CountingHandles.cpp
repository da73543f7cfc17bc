/*
 * Puts the calls on open files to the plan before passing them on. A planned None shortens a write
 * or a positioned read instead of failing it, while the other calls take it as leave to go on.
 * Closing also tells the plan that the handle is gone.
 */
#include "support/CountingHandles.h"

namespace quild::test {

using platform::DosError;

platform::IoResult CountingHandles::read(int handle, std::span<char> into) {
  if (const auto error = plan_.fault("read"); error && *error != DosError::None) return {*error, 0};
  return real_.read(handle, into);
}

platform::IoResult CountingHandles::write(int handle, std::string_view bytes) {
  if (const auto error = plan_.fault("write")) {
    // A full disk: half of the bytes find room.
    if (*error == DosError::None) return real_.write(handle, bytes.substr(0, bytes.size() / 2));
    return {*error, 0};
  }
  return real_.write(handle, bytes);
}

DosError CountingHandles::close(int handle) {
  // The plan is told before the fault is asked for, since the handle is closed either way and
  // since the answer picks the logged name.
  const bool hold = plan_.closed(handle);
  if (const auto error = plan_.fault(hold ? "release" : "close"); error && *error != DosError::None) {
    // The real close must still happen or the descriptor would leak; its own result gives way to
    // the planned error.
    real_.close(handle);
    return *error;
  }
  return real_.close(handle);
}

platform::IoResult CountingHandles::readAt(int handle, std::uint64_t offset, std::span<char> into) {
  if (const auto error = plan_.fault("read at")) {
    // Only the first half of the buffer is offered, so for 512 bytes at most 256 are read and the
    // rest of `into` stays untouched.
    if (*error == DosError::None) return real_.readAt(handle, offset, into.first(into.size() / 2));
    return {*error, 0};
  }
  return real_.readAt(handle, offset, into);
}

DosError CountingHandles::truncate(int handle, std::uint64_t size) {
  if (const auto error = plan_.fault("truncate"); error && *error != DosError::None) return *error;
  return real_.truncate(handle, size);
}

DosError CountingHandles::copyPermissions(int model, int handle) {
  if (const auto error = plan_.fault("take permissions"); error && *error != DosError::None) return *error;
  return real_.copyPermissions(model, handle);
}

DosError CountingHandles::sync(int handle) {
  if (const auto error = plan_.fault("sync"); error && *error != DosError::None) return *error;
  return real_.sync(handle);
}

}  // namespace quild::test
