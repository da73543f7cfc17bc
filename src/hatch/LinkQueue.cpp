/*
 * Settles what one pending record owes its link. queuePending makes the link's folder and raises
 * its busy flag, then queueUnderFlag looks at the TIC and appends to the flow file, and the flag
 * is lowered last. Failures come back as a Deferred outcome with a reason, while leftovers that
 * could not be removed are added to its stays without changing the state.
 */
#include "hatch/LinkQueue.h"

#include <variant>

#include "hatch/BusyFlag.h"
#include "hatch/FlowFile.h"
#include "hatch/OutboundPlace.h"
#include "hatch/Reasons.h"

namespace quild::hatch {

namespace {

using platform::DosError;

QueueOutcome deferred(std::string reason, bool busy = false) {
  return {LinkState::Deferred, busy, std::move(reason), {}};
}

std::string because(const std::string& what, DosError error) { return what + " (" + reasonText(error) + ")"; }

// Takes the record away once nothing is owed: a record already gone (another
// run's work) is as good.
void removeRecord(platform::Disk& disk, const std::string& recordPath, QueueOutcome& outcome) {
  const DosError removed = disk.remove(recordPath);
  if (removed == DosError::None || removed == DosError::FileNotFound) return;
  outcome.stays.push_back(because("its pending record " + recordPath + " stays", removed) +
                          "; a later run takes it away");
}

// Under the link's flag: what is to be done with the record.
QueueOutcome queueUnderFlag(const QueueRoles& host, const PendingRecord& record, const std::string& recordPath,
                            const std::string& flowPath) {
  // The mailer deletes a TIC once sent: one that is gone is owed no more.
  const platform::FileInfo tic = host.disk.inspect(record.ticPath, false);
  if (tic.error == DosError::FileNotFound || tic.error == DosError::PathNotFound) {
    QueueOutcome gone{LinkState::Gone, false, "its TIC " + record.ticPath + " is gone", {}};
    removeRecord(host.disk, recordPath, gone);
    return gone;
  }
  // Any other error does not show that the TIC was sent, so the record is kept for another try.
  if (tic.error != DosError::None) return deferred(because("cannot find its TIC " + record.ticPath, tic.error));
  if (tic.kind != platform::FileKind::File) return deferred("its TIC " + record.ticPath + " is not a file");
  const auto appended = appendFlowLines(host.spooling, host.handles, flowPath, record.dataPath, record.ticPath);
  if (const auto* problem = std::get_if<Problem>(&appended)) return deferred(problem->text);
  QueueOutcome queued{LinkState::Queued, false, {}, {}};
  // Only after the append has succeeded: a later run works from the record, so removing it first
  // would lose the link's files if the append failed.
  removeRecord(host.disk, recordPath, queued);
  return queued;
}

}  // namespace

QueueOutcome queuePending(const QueueRoles& host, int processId, const Outbound& outbound, const PendingRecord& record,
                          const std::string& recordPath) {
  const OutboundPlace place = outboundPlace(outbound.path, outbound.zone, record.link, record.flavour);
  if (const DosError made = host.spooling.makeFolders(place.folder); made != DosError::None) {
    return deferred(because("cannot make the folder " + place.folder, made));
  }
  BusyFlag flag(host, place.folder + '/' + place.busyFile, processId);
  if (const DosError raised = flag.raise(); raised != DosError::None) {
    // FileExists alone means that another holder has the flag, and only this case sets busy; other
    // errors are plain deferrals.
    if (raised == DosError::FileExists) return deferred("the link is busy (" + flag.path() + " is there)", true);
    return deferred(because("cannot make the busy flag " + flag.path(), raised));
  }
  // Failures in here come back as an outcome, so the flag is lowered below whether the link was
  // queued, deferred or gone.
  QueueOutcome outcome = queueUnderFlag(host, record, recordPath, place.folder + '/' + place.flowFile);
  if (const DosError lowered = flag.lower(); lowered != DosError::None) {
    outcome.stays.push_back(because("its busy flag " + flag.path() + " stays", lowered));
  }
  return outcome;
}

}  // namespace quild::hatch
