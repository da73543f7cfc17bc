/*
 * Opens the file to be hatched and measures it. The requested name is checked before the disk is
 * touched; the opened file is then judged by its kind, name and path, and only after that are its
 * bytes read for the size and CRC. Once the file is open, a refusal is kept in `problem` rather
 * than returned, so that these ways out all pass the one close.
 */
#include "hatch/DataFile.h"

#include <vector>

#include "fileecho/Crc32.h"
#include "hatch/Reasons.h"
#include "platform/DosNames.h"

namespace quild::hatch {

using fileecho::Crc32;

namespace {

using platform::DosError;

constexpr std::size_t kChunk = 1 << 16;

// `name` in the folder `folder` as written: a host folder takes "/", a DOS
// one "\", and a bare drive or a folder that ends in a separator nothing.
std::string inFolder(const std::optional<std::string>& folder, std::string_view name) {
  if (!folder || folder->empty()) return std::string(name);
  const char last = folder->back();
  if (last == ':' || platform::isSeparator(last)) return *folder + std::string(name);
  return *folder + (folder->front() == '/' ? '/' : '\\') + std::string(name);
}

// Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back;
// "/in/GAME.ZIP" gives "GAME.ZIP".
std::string_view lastPart(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool listablePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  for (const char c : path) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and pass for
    // control codes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

Result<DataFile> readDataFile(platform::Disk& disk, platform::Handles& handles, const std::optional<std::string>& folder,
                              std::string_view name) {
  if (!platform::isPlainName(name)) return Problem{"not a plain DOS file name (8.3), which a TIC file can name"};
  const std::string fullName = inFolder(folder, name);
  const platform::OpenResult opened = disk.open(fullName);
  if (opened.error != DosError::None) {
    return Problem{"cannot read " + fullName + " (" + reasonText(opened.error) + ")"};
  }
  DataFile file{opened.path, std::string(lastPart(opened.path)), 0, opened.modified, 0};
  std::optional<Problem> problem;
  if (opened.isDevice) {
    problem = Problem{fullName + " is a device, not a file"};
  } else if (!platform::isPlainName(file.name)) {
    problem = Problem{"its name on disk, " + file.name + ", is not a plain DOS file name (8.3)"};
  } else if (!listablePath(file.path)) {
    problem = Problem{"its path " + file.path + " holds a control code, which a flow file cannot list"};
  }
  Crc32 crc;
  std::vector<char> chunk(kChunk);
  // A problem found above skips the loop, so a device is not read from. A count of 0 is the end of
  // the file.
  while (!problem) {
    const platform::IoResult got = handles.read(opened.handle, chunk);
    if (got.error != DosError::None) {
      problem = Problem{"cannot read " + fullName + " (" + reasonText(got.error) + ")"};
      break;
    }
    if (got.count == 0) break;
    crc.update(std::string_view(chunk.data(), got.count));
    file.size += got.count;
  }
  handles.close(opened.handle);
  if (problem) return *problem;
  file.crc = crc.value();
  return file;
}

}  // namespace quild::hatch
