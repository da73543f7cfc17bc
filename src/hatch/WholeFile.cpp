/*
 * Reads a file into memory up to a soft limit, from a handle that stays open for the caller or
 * from a name opened and closed here.
 */
#include "hatch/WholeFile.h"

#include <array>

namespace quild::hatch {

using platform::DosError;

WholeFile readOpenFile(platform::Handles& handles, const platform::OpenResult& opened, std::size_t limit) {
  WholeFile file{opened.isDevice ? DosError::AccessDenied : DosError::None, {}};
  std::array<char, 4096> chunk{};
  // A size equal to the limit still reads on, so a longer file ends with more than limit bytes and
  // can be told from one that just fits.
  while (file.error == DosError::None && file.bytes.size() <= limit) {
    const platform::IoResult got = handles.read(opened.handle, chunk);
    file.error = got.error;
    if (got.error != DosError::None || got.count == 0) break;
    file.bytes.append(chunk.data(), got.count);
  }
  return file;
}

WholeFile readWholeFile(platform::Disk& disk, platform::Handles& handles, const std::string& name, std::size_t limit) {
  const platform::OpenResult opened = disk.open(name);
  if (opened.error != DosError::None) return {opened.error, {}};
  WholeFile file = readOpenFile(handles, opened, limit);
  handles.close(opened.handle);
  return file;
}

}  // namespace quild::hatch
