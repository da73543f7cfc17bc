/*
 * Declares operations on open descriptors, built around a device record that the caller supplies.
 */
#pragma once

#include "platform/DeviceHandles.h"
#include "platform/Handles.h"

namespace quild::platform {

// Open files on Linux: descriptors, read and written whole through EINTR.
class PosixHandles final : public Handles {
 public:
  explicit PosixHandles(DeviceHandles& devices) : devices_(devices) {}

  IoResult read(int handle, std::span<char> into) override;
  IoResult write(int handle, std::string_view bytes) override;
  DosError close(int handle) override;
  IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) override;
  DosError truncate(int handle, std::uint64_t size) override;
  DosError sync(int handle) override;
  DosError copyPermissions(int model, int handle) override;

 private:
  // Not owned, so it must outlive this object: PosixHost declares its record before its handles,
  // and members are destroyed in reverse order.
  DeviceHandles& devices_;
};

}  // namespace quild::platform
