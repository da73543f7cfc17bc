/*
 * Puts a text on the disk so that a name is given only to a complete file: the bytes are written
 * and synced first, and the name comes last. writeNamed builds on writeUnnamed and takes over the
 * handle it returns, which it then ends in one of two ways, discarding it when the naming fails or
 * closing it once the name holds.
 */
#include "hatch/CompleteFile.h"

#include "hatch/Reasons.h"

namespace quild::hatch {

using platform::DosError;

namespace {

Problem refused(std::string_view what, const std::string& where, DosError error) {
  return {"cannot write " + std::string(what) + " in " + where + " (" + reasonText(error) + ")"};
}

}  // namespace

Result<int> writeUnnamed(const QueueRoles& host, const std::string& folder, std::string_view text,
                         std::string_view what) {
  const platform::OpenResult file = host.spooling.createUnnamed(folder);
  if (file.error != DosError::None) return refused(what, folder, file.error);
  const platform::IoResult put = host.handles.write(file.handle, text);
  // A write without an error may still be short, say 100 of 300 bytes; that becomes DirectoryFull,
  // so it skips the sync and leaves through the same discard as a failed write.
  DosError error = put.error == DosError::None && put.count != text.size() ? DosError::DirectoryFull : put.error;
  if (error == DosError::None) error = host.handles.sync(file.handle);
  if (error != DosError::None) {
    host.spooling.discardUnnamed(file.handle);
    return refused(what, folder, error);
  }
  return file.handle;
}

Result<std::string> writeNamed(const QueueRoles& host, const std::string& folder, const std::string& path,
                               std::string_view text, std::string_view what) {
  const auto written = writeUnnamed(host, folder, text, what);
  if (const auto* problem = std::get_if<Problem>(&written)) return *problem;
  const int handle = std::get<int>(written);
  if (const DosError named = host.spooling.nameFile(handle, path); named != DosError::None) {
    host.spooling.discardUnnamed(handle);
    return Problem{"cannot name " + std::string(what) + " " + path + " (" + reasonText(named) + ")"};
  }
  host.handles.close(handle);
  return path;
}

}  // namespace quild::hatch
