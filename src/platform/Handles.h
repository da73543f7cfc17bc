#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/HostTypes.h"

namespace quild::platform {

// What is done with a file once it is open, by the handle its open gave.
class Handles {
 public:
  virtual ~Handles() = default;

  virtual IoResult read(int handle, std::span<char> into) = 0;
  virtual IoResult write(int handle, std::string_view bytes) = 0;
  virtual DosError close(int handle) = 0;
  // Reads from `offset` on; the handle's own position stays where it was.
  virtual IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) = 0;
  // Cuts the file to its first `size` bytes.
  virtual DosError truncate(int handle, std::uint64_t size) = 0;
  // Returns once what was written to the file is on the disk.
  virtual DosError sync(int handle) = 0;
  // Gives the file `handle` the permission bits of the open file `model`.
  virtual DosError copyPermissions(int model, int handle) = 0;
};

}  // namespace quild::platform
