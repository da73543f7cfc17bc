/*
 * Reads files into memory in chunks. The three public functions share one loop and differ in how
 * the file is opened; those that open it themselves also close it.
 */
#include "fileecho/WholeFile.h"

#include <array>

namespace quild::fileecho {

using platform::DosError;

namespace {

// The same as readOpenFile, the file then closed.
WholeFile readAndClose(platform::Handles& handles, const platform::OpenResult& opened, std::size_t limit) {
  // A failed open leaves no handle to close.
  if (opened.error != DosError::None) return {opened.error, {}};
  WholeFile file = readOpenFile(handles, opened, limit);
  handles.close(opened.handle);
  return file;
}

}  // namespace

WholeFile readOpenFile(platform::Handles& handles, const platform::OpenResult& opened, std::size_t limit) {
  // For a device the error is set beforehand, so the loop never starts.
  WholeFile file{opened.isDevice ? DosError::AccessDenied : DosError::None, {}};
  std::array<char, 4096> chunk{};
  // Checked between chunks: a file of exactly `limit` bytes is still read to its end, and a longer
  // one stops at most 4096 bytes past it. A size above `limit` thus tells the caller that the file
  // is too long.
  while (file.error == DosError::None && file.bytes.size() <= limit) {
    const platform::IoResult got = handles.read(opened.handle, chunk);
    file.error = got.error;
    if (got.error != DosError::None || got.count == 0) break;
    file.bytes.append(chunk.data(), got.count);
  }
  return file;
}

WholeFile readWholeFile(platform::Disk& disk, platform::Handles& handles, const std::string& name, std::size_t limit) {
  return readAndClose(handles, disk.open(name), limit);
}

WholeFile readEntry(const QueueRoles& host, const platform::SpoolFolder& folder, const std::string& entry,
                    std::size_t limit) {
  return readAndClose(host.handles, host.spooling.openToRead(folder, entry), limit);
}

}  // namespace quild::fileecho
