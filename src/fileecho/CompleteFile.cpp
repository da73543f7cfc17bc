/*
 * Writes files that get their name only once they are complete, so that nobody finds a
 * half-written one under it. writeNamed builds on writeUnnamed, and the open handle has one end on
 * each path: handed to the caller, closed after the naming, or discarded when a step fails.
 */
#include "fileecho/CompleteFile.h"

#include "fileecho/Reasons.h"

namespace quild::fileecho {

using platform::DosError;

namespace {

Problem refused(std::string_view what, const std::string& where, DosError error) {
  return {"cannot write " + std::string(what) + " in " + where + " (" + reasonText(error) + ")"};
}

}  // namespace

Result<int> writeUnnamed(const QueueRoles& host, const platform::SpoolFolder& folder, const platform::Sharing& sharing,
                         std::string_view text, std::string_view what) {
  const platform::OpenResult file = host.spooling.createUnnamed(folder, sharing);
  if (file.error != DosError::None) return refused(what, folder.path, file.error);
  const platform::IoResult put = host.handles.write(file.handle, text);
  // A short write may come without an error, so a count below the text's size is turned into
  // DirectoryFull; otherwise a truncated file would go on to be named.
  const DosError error = put.error == DosError::None && put.count != text.size() ? DosError::DirectoryFull : put.error;
  if (error != DosError::None) {
    host.spooling.discardUnnamed(file.handle);
    return refused(what, folder.path, error);
  }
  return file.handle;
}

Result<std::string> writeNamed(const QueueRoles& host, const platform::SpoolFolder& folder,
                               const platform::Sharing& sharing, const std::string& entry, std::string_view text,
                               std::string_view what) {
  const auto written = writeUnnamed(host, folder, sharing, text, what);
  if (const auto* problem = std::get_if<Problem>(&written)) return *problem;
  const int handle = std::get<int>(written);
  const std::string path = folder.path + '/' + entry;
  if (const DosError named = host.spooling.nameFile(handle, folder, entry); named != DosError::None) {
    // The handle goes to discardUnnamed or to close, not to both.
    host.spooling.discardUnnamed(handle);
    return Problem{"cannot name " + std::string(what) + " " + path + " (" + reasonText(named) + ")"};
  }
  host.handles.close(handle);
  return path;
}

}  // namespace quild::fileecho
