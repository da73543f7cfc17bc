/*
 * Moves pending records into the flow files of the links they are owed to, and tells the terminal
 * what became of them. A flush takes every readable record in the TIC folder, while a hatch takes
 * its own records and the earlier ones for the same links; both go through findOwed, settleOwed
 * and report. Outcomes are matched to records by index alone, so a list handed to settleOwed must
 * keep its order until its results have been read.
 */
#include "fileecho/Flush.h"

#include <map>
#include <set>

#include "fileecho/Durability.h"
#include "fileecho/PendingFile.h"
#include "fileecho/SignalDeferral.h"
#include "fileecho/UtcDate.h"

namespace quild::fileecho {

namespace {

void fault(platform::Terminal& terminal, const std::string& message) {
  terminal.writeError("quild-hatch: " + message + "\n");
}

// The lines for what became of a record that an earlier run left.
void report(const QueueRoles& host, platform::Terminal& terminal, const PendingRecord& record, const Settled& settled,
            Leftovers leftovers, FlushTally& tally) {
  const std::string link = formatFtnAddress(record.link);
  const RecordOutcome& outcome = settled.outcome;
  switch (outcome.fate) {
    case Fate::Queued:
      ++tally.queued;
      terminal.writeOutput(logDateText(host.clock.unixTime()) + ' ' + record.fileName + " hatched into " + record.area +
                           ": now queued for " + link + "\n");
      break;
    case Fate::Deferred:
      // The two counts part records that wait for a busy link from those held back by some other
      // reason.
      ++(settled.busy ? tally.busy : tally.stuck);
      if (leftovers == Leftovers::Told) {
        fault(terminal, record.fileName + " still deferred for " + link + ": " + outcome.reason);
      }
      break;
    case Fate::Gone:
      fault(terminal, record.fileName + " no longer deferred for " + link + ": " + outcome.reason);
      break;
    // A later record for the same file and area stands in for this one and has an outcome of its
    // own, so nothing is said here.
    case Fate::Replaced:
      break;
  }
  // What could not be removed is told even when the leftovers are untold.
  for (const auto& stays : settled.stays) fault(terminal, record.fileName + " for " + link + ": " + stays);
}

}  // namespace

std::vector<Settled> settleOwed(const QueueRoles& host, const SpoolFolders& spool, const BusyNote& us,
                                const std::vector<Owed>& owed) {
  std::vector<FtnAddress> order;
  // The map finds a link's records, while `order` keeps the links as they first appear. Records
  // for links A, B, A give the order A, B, with indices {0, 2} under A.
  std::map<FtnAddress, std::vector<std::size_t>> byLink;
  for (std::size_t i = 0; i < owed.size(); ++i) {
    auto& indices = byLink[owed[i].record.link];
    if (indices.empty()) order.push_back(owed[i].record.link);
    indices.push_back(i);
  }
  std::vector<Settled> settled(owed.size());
  bool queued = false;
  for (const auto& link : order) {
    std::vector<const Owed*> records;
    for (const std::size_t i : byLink[link]) records.push_back(&owed[i]);
    // The records go in list order, which matters: of two for the same file and area, queueLink
    // keeps the later. Its k-th outcome belongs to the k-th index of this link.
    const LinkOutcome outcome = queueLink(host, spool, us, records);
    for (std::size_t k = 0; k < records.size(); ++k) {
      Settled& each = settled[byLink[link][k]];
      each.outcome = outcome.records[k];
      each.busy = outcome.busy;
      queued = queued || each.outcome.fate == Fate::Queued;
    }
    // What stays is told for the link as a whole, so it is hung on the link's first record and
    // printed once.
    std::vector<std::string>& stays = settled[byLink[link].front()].stays;
    stays.insert(stays.end(), outcome.stays.begin(), outcome.stays.end());
  }
  if (!queued) return settled;
  // A record goes only once the flow file's lines are on the disk: until
  // then it is what the link is owed.
  const auto unsynced = syncFolders(host, {&*spool.outbound});
  for (std::size_t i = 0; i < owed.size(); ++i) {
    if (settled[i].outcome.fate != Fate::Queued) continue;
    // The fate remains Queued although the record stays. A later run that finds the TIC in the
    // flow file does not list it a second time.
    if (unsynced) {
      settled[i].stays.push_back(unsynced->text + "; its pending record stays, for a later run");
    } else if (auto stays = removeRecord(host, spool, owed[i].entry)) {
      settled[i].stays.push_back(*std::move(stays));
    }
  }
  return settled;
}

FoundRecords findOwed(const QueueRoles& host, const SpoolFolders& spool, const std::set<std::string>& known) {
  FoundRecords found;
  const auto names = pendingRecordsIn(host, *spool.tics);
  // When the folder itself cannot be read, this one problem stands for all of it, and flushPending
  // counts it as one stuck record.
  if (const auto* problem = std::get_if<Problem>(&names)) {
    found.unreadable.push_back(*problem);
    return found;
  }
  for (const auto& entry : std::get<std::vector<std::string>>(names)) {
    if (known.count(entry)) continue;
    auto read = readPendingRecord(host, *spool.tics, entry);
    if (auto* problem = std::get_if<Problem>(&read)) {
      found.unreadable.push_back(std::move(*problem));
    } else {
      found.owed.push_back({std::get<PendingRecord>(std::move(read)), entry});
    }
  }
  return found;
}

FlushTally flushPending(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                        const BusyNote& us, Leftovers leftovers) {
  const auto left = [&](const std::string& message) {
    if (leftovers == Leftovers::Told) fault(terminal, message);
  };
  FlushTally tally;
  // Made before the folder is read and kept until the return, so the hold spans the queueing, the
  // removals and the report.
  const SignalDeferral deferral(host.signals);
  const FoundRecords found = findOwed(host, spool);
  for (const auto& problem : found.unreadable) {
    left(problem.text);
    ++tally.stuck;
  }
  const std::vector<Settled> settled = settleOwed(host, spool, us, found.owed);
  for (std::size_t i = 0; i < settled.size(); ++i)
    report(host, terminal, found.owed[i].record, settled[i], leftovers, tally);
  return tally;
}

std::vector<Settled> settleHatched(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                                   const BusyNote& us, const std::vector<Owed>& hatched) {
  std::set<std::string> own;
  for (const auto& each : hatched) own.insert(each.entry);
  const FoundRecords found = findOwed(host, spool, own);
  std::vector<Owed> owed;
  std::vector<std::size_t> ownAt;
  for (const auto& each : hatched) {
    // Earlier records go in front of the new one for their link, so that the new one wins if they
    // are for the same file and area. With new records for A and B and one earlier record for B,
    // `owed` is A, earlier B, B and `ownAt` is {0, 2}. Earlier records for other links are left
    // alone.
    for (const auto& earlier : found.owed) {
      if (earlier.record.link == each.record.link) owed.push_back(earlier);
    }
    ownAt.push_back(owed.size());
    owed.push_back(each);
  }
  const std::vector<Settled> settled = settleOwed(host, spool, us, owed);
  FlushTally tally;
  std::vector<Settled> result;
  // `ownAt` rises, so one cursor is enough to tell the hatch's own records from the earlier ones.
  for (std::size_t i = 0, next = 0; i < settled.size(); ++i) {
    if (next < ownAt.size() && ownAt[next] == i) {
      result.push_back(settled[i]);
      ++next;
    } else {
      report(host, terminal, owed[i].record, settled[i], Leftovers::Untold, tally);
    }
  }
  return result;
}
}  // namespace quild::fileecho
