/*
 * Reads a file into memory in blocks of 64 KB; after a failed read the bytes that did arrive are
 * returned along with the error.
 */
#include "command/WholeFile.h"

#include <array>

namespace quild::command {

FileBytes readWholeFile(platform::Disk& disk, platform::Handles& handles, std::string_view name) {
  const platform::OpenResult opened = disk.open(name);
  if (opened.error != platform::DosError::None) return {opened.error, {}};
  FileBytes result;
  std::array<char, 65536> buffer;
  for (;;) {
    const platform::IoResult got = handles.read(opened.handle, buffer);
    result.bytes.append(buffer.data(), got.count);
    if (got.error != platform::DosError::None) result.error = got.error;
    // A short block counts as the end, so a file of exactly 65536 bytes takes a second read.
    if (got.error != platform::DosError::None || got.count < buffer.size()) break;
  }
  handles.close(opened.handle);
  return result;
}

}  // namespace quild::command
