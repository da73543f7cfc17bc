/*
 * Writes, reads back and lists the pending records of a folder. A record's path is derived from
 * its TIC's path, and the listing finds records by pattern and returns paths that
 * readPendingRecord can take.
 */
#include "hatch/PendingFile.h"

#include "hatch/CompleteFile.h"
#include "hatch/Reasons.h"
#include "hatch/WholeFile.h"

namespace quild::hatch {

using platform::DosError;

Result<std::string> placePendingRecord(const QueueRoles& host, const std::string& folder, const PendingRecord& record) {
  return writeNamed(host, folder, pendingRecordPath(record.ticPath), pendingRecordText(record), "the pending record");
}

Result<PendingRecord> readPendingRecord(platform::Disk& disk, platform::Handles& handles, const std::string& path) {
  const WholeFile file = readWholeFile(disk, handles, path, kLongestPendingRecord);
  if (file.error != DosError::None) {
    return Problem{"cannot read the pending record " + path + " (" + reasonText(file.error) + ")"};
  }
  auto record = parsePendingRecord(file.bytes);
  if (!record) return Problem{path + " is no pending record of quild-hatch; it is left as it is"};
  return *std::move(record);
}

Result<std::vector<std::string>> pendingRecordsIn(platform::Disk& disk, const std::string& folder) {
  const platform::FindResult found = disk.find(folder + '/' + std::string(kPendingRecordPattern));
  // No match is an empty list, not a problem; any other error, PathNotFound included, is reported.
  if (found.error == DosError::FileNotFound) return std::vector<std::string>{};
  if (found.error != DosError::None) {
    return Problem{"cannot look for pending records in " + folder + " (" + reasonText(found.error) + ")"};
  }
  std::vector<std::string> paths;
  // The names found lack the folder, so it is put in front; their order is kept.
  for (const auto& name : found.names) paths.push_back(folder + '/' + name);
  return paths;
}

}  // namespace quild::hatch
