/*
 * Finds pending records in an opened TIC folder by name, and reads one of them into its parsed
 * form. Both functions turn a host error into a Problem whose text holds the path and the reason.
 */
#include "fileecho/PendingFile.h"

#include "fileecho/Reasons.h"
#include "fileecho/WholeFile.h"

namespace quild::fileecho {

using platform::DosError;

Result<PendingRecord> readPendingRecord(const QueueRoles& host, const platform::SpoolFolder& folder,
                                        const std::string& entry) {
  const std::string path = folder.path + '/' + entry;
  const WholeFile file = readEntry(host, folder, entry, kLongestPendingRecord);
  if (file.error != DosError::None) {
    return Problem{"cannot read the pending record " + path + " (" + reasonText(file.error) + ")"};
  }
  auto record = parsePendingRecord(file.bytes);
  // A file that does not parse is reported and not removed, since it may belong to another
  // program.
  if (!record) return Problem{path + " is no pending record of quild-hatch; it is left as it is"};
  return *std::move(record);
}

Result<std::vector<std::string>> pendingRecordsIn(const QueueRoles& host, const platform::SpoolFolder& folder) {
  const platform::FolderListing found = host.spooling.listFolder(folder);
  if (found.error != DosError::None) {
    return Problem{"cannot look for pending records in " + folder.path + " (" + reasonText(found.error) + ")"};
  }
  std::vector<std::string> names;
  for (const auto& [name, kind] : found.entries) {
    // Only kind and name are tested here; the content is first judged in readPendingRecord.
    if (kind == platform::FileKind::File && isPendingRecordName(name)) names.push_back(name);
  }
  return names;
}

}  // namespace quild::fileecho
