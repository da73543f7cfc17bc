#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileecho/Flavour.h"
#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

// A link that is owed a hatched file: its TIC is made, but the link's flow
// file could not list it yet (the link was busy, or its flow file could not
// be written). A later run queues it from this alone, with the outbound the
// configuration names then. One record a TIC, in the TIC folder, named after
// the TIC: QH4B0E88.PND for QH4B0E88.TIC.
struct PendingRecord {
  FtnAddress link;
  Flavour flavour = Flavour::Normal;
  std::string area;      // the tag as the TIC's Area line has it
  std::string fileName;  // the TIC's File line
  std::string dataPath;  // the data file in the TIC's spool folder, as its flow line lists it
  std::string ticPath;   // the TIC, as its flow line lists it after "^"
};

// What a record file holds: six lines, each a keyword, a blank and the value,
// ended by a line feed, always in this order:
//   Link 2:250/3
//   Flavour hold
//   Area NEWFILES
//   File GAME.ZIP
//   Data /srv/bbs/DL/GAME.ZIP
//   Tic /var/spool/ftn/outb/QH4B0E89.TIC
std::string pendingRecordText(const PendingRecord& record);
// The record that `bytes` hold, exactly in that form, with a link's address,
// a flavour, a tag and a plain file name that a TIC can carry and two paths
// that a flow file can list; nothing for anything else.
std::optional<PendingRecord> parsePendingRecord(std::string_view bytes);

// The record's name for the TIC whose base is `base` (QH4B0E88 for
// QH4B0E88.TIC), and whether `name` is a record's name.
std::string pendingRecordEntry(std::string_view base);
bool isPendingRecordName(std::string_view name);

// The longest record a run reads: six keywords and six values of the longest
// paths a flow file lists.
inline constexpr std::size_t kLongestPendingRecord = 16384;

}  // namespace quild::fileecho
