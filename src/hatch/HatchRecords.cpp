/*
 * Places a TIC and then a pending record for each downlink, and takes everything back when a step
 * fails. `recorded` serves both as the result and as the list of what to undo. A removal that
 * fails adds to the text of the first problem instead of replacing it, and does not stop the
 * removals after it.
 */
#include "hatch/HatchRecords.h"

#include "hatch/PendingFile.h"
#include "hatch/Reasons.h"
#include "hatch/TicPlacement.h"

namespace quild::hatch {

namespace {

using platform::DosError;

// Takes away what was placed for one link: the TIC first, so that a record
// left behind names a TIC that is gone, which a later run drops.
void withdraw(platform::Disk& disk, const std::string& ticPath, const std::string& recordPath, std::string& problem) {
  if (const DosError removed = disk.remove(ticPath); removed != DosError::None) {
    problem += "; the TIC file " + ticPath + " stays (" + reasonText(removed) + ")";
  }
  if (recordPath.empty()) return;
  if (const DosError removed = disk.remove(recordPath); removed != DosError::None) {
    problem += "; the pending record " + recordPath + " stays (" + reasonText(removed) + ")";
  }
}

}  // namespace

Result<std::vector<Recorded>> recordForEveryLink(const QueueRoles& host, const std::string& ticFolder,
                                                 const Hatch& hatch, const std::string& dataPath,
                                                 const std::map<FtnAddress, LinkSettings>& links) {
  std::vector<Recorded> recorded;
  for (const auto& link : hatch.downlinks) {
    // `at` throws for a link without an entry, so `links` must hold every downlink of the hatch.
    const LinkSettings& settings = links.at(link);
    std::string problem;
    const auto to = settings.toLine ? std::optional<FtnAddress>(link) : std::nullopt;
    const auto tic = placeTic(host, ticFolder, ticText(hatch, settings.password, to));
    if (const auto* refused = std::get_if<Problem>(&tic)) {
      problem = formatFtnAddress(link) + ": " + refused->text;
    } else {
      PendingRecord record{link, settings.flavour, hatch.area, hatch.fileName, dataPath, std::get<std::string>(tic)};
      const auto placed = placePendingRecord(host, ticFolder, record);
      if (const auto* path = std::get_if<std::string>(&placed)) {
        // The record is moved from only once it is placed, since the failure path below still
        // needs its `ticPath`.
        recorded.push_back({std::move(record), *path});
        continue;
      }
      problem = formatFtnAddress(link) + ": " + std::get<Problem>(placed).text;
      // This link has no record to remove, so the empty path makes withdraw stop after the TIC.
      // The links before it are in `recorded` and follow below, the latest first.
      withdraw(host.disk, record.ticPath, {}, problem);
    }
    for (auto earlier = recorded.rbegin(); earlier != recorded.rend(); ++earlier) {
      withdraw(host.disk, earlier->record.ticPath, earlier->recordPath, problem);
    }
    return Problem{std::move(problem)};
  }
  return recorded;
}

}  // namespace quild::hatch
