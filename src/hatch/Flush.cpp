/*
 * Goes once through the pending records of a folder and tries to queue each: a record is read and
 * handed to queuePending, and the state that comes back decides the tally and the message. A
 * record that cannot be read or stays deferred does not stop the pass. One that is gone enters no
 * count, but is told whatever `leftovers` says.
 */
#include "hatch/Flush.h"

#include "hatch/PendingFile.h"
#include "hatch/SignalDeferral.h"
#include "hatch/UtcDate.h"

namespace quild::hatch {

namespace {

void fault(platform::Terminal& terminal, const std::string& message) {
  terminal.writeError("quild-hatch: " + message + "\n");
}

}  // namespace

FlushTally flushPending(const QueueRoles& host, platform::Terminal& terminal, int processId, const Outbound& outbound,
                        const std::string& ticFolder, Leftovers leftovers) {
  const auto left = [&](const std::string& message) {
    if (leftovers == Leftovers::Told) fault(terminal, message);
  };
  FlushTally tally;
  const auto found = pendingRecordsIn(host.disk, ticFolder);
  if (const auto* problem = std::get_if<Problem>(&found)) {
    left(problem->text);
    // A folder that cannot be searched counts as one stuck, so that its tally differs from that of
    // a folder with nothing pending.
    ++tally.stuck;
    return tally;
  }
  for (const auto& recordPath : std::get<std::vector<std::string>>(found)) {
    const SignalDeferral deferral(host.signals);
    const auto read = readPendingRecord(host.disk, host.handles, recordPath);
    if (const auto* problem = std::get_if<Problem>(&read)) {
      left(problem->text);
      ++tally.stuck;
      continue;
    }
    const PendingRecord& record = std::get<PendingRecord>(read);
    const std::string link = formatFtnAddress(record.link);
    const QueueOutcome outcome = queuePending(host, processId, outbound, record, recordPath);
    switch (outcome.state) {
      case LinkState::Queued:
        ++tally.queued;
        terminal.writeOutput(logDateText(host.clock.unixTime()) + ' ' + record.fileName + " hatched into " +
                             record.area + ": now queued for " + link + "\n");
        break;
      case LinkState::Deferred:
        // The conditional picks the counter itself, not a copy of it, so the one increment changes
        // the tally.
        ++(outcome.busy ? tally.busy : tally.stuck);
        left(record.fileName + " still deferred for " + link + ": " + outcome.reason);
        break;
      case LinkState::Gone:
        fault(terminal, record.fileName + " no longer deferred for " + link + ": " + outcome.reason);
        break;
    }
    for (const auto& stays : outcome.stays) fault(terminal, record.fileName + " for " + link + ": " + stays);
  }
  return tally;
}

}  // namespace quild::hatch
