#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileecho/BusyNote.h"
#include "fileecho/PendingRecord.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"

namespace quild::fileecho {

// A pending record as a run found it in the TIC folder.
struct Owed {
  PendingRecord record;
  std::string entry;  // its name there, "QH4B0E88.PND"
  // Recorded by this run: its TIC is there, since nothing takes away the
  // TIC of a record (the mailer has not seen it yet).
  bool ours = false;
};

enum class Fate : std::uint8_t {
  Queued,    // the link's flow file lists its files; the record goes once that is on the disk
  Deferred,  // the record stays, for a later run
  Gone,      // nothing is owed any more: the TIC is gone (sent, or taken away); the record went
  Replaced,  // a later hatch of the same file in the same area took its place before it was sent; it went
};

struct RecordOutcome {
  Fate fate = Fate::Deferred;
  std::string reason;  // why deferred, or what is gone
};

struct LinkOutcome {
  std::vector<RecordOutcome> records;  // one for each record, in their order
  bool busy = false;                   // deferred while another program holds the link's busy flag
  std::vector<std::string> stays;      // what should have gone and stays, one message each
};

// Queues what the records `owed` (all for one link, oldest first) owe their
// link: under the link's busy flag (its folders made where missing), a
// record for the same file and area as a later one goes with its TIC and
// spool folder; then the lines of the others are added to their flow file,
// unless the file lists the TIC already. Where the flow file lists a TIC of
// this TIC folder for the same file and area, not sent yet, its two lines go
// as the new ones come, in one step, and then that TIC and its spool folder.
// A link whose flag another program holds is not waited for: it stays
// deferred, as does a link whose flow file cannot be written now. Nothing is
// synced here, and no queued record removed: the caller syncs, then calls
// removeRecord. No busy flag of ours stays behind, but for what `stays`
// says. The caller holds the ending signals meanwhile; the busy flag holds
// the note `us`.
LinkOutcome queueLink(const QueueRoles& host, const SpoolFolders& spool, const BusyNote& us,
                      const std::vector<const Owed*>& owed);

// Takes the record `entry` away once nothing is owed: a record already gone
// (another run's work) is as good. What stays, if it does.
std::optional<std::string> removeRecord(const QueueRoles& host, const SpoolFolders& spool, const std::string& entry);

// Whether two records are for the same file in the same area.
bool sameFile(const PendingRecord& one, const PendingRecord& other);

}  // namespace quild::fileecho
