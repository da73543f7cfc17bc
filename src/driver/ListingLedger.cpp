#include "driver/ListingLedger.h"

namespace quild {

void ListingLedger::note(std::string_view fileName, std::uint64_t start, std::uint64_t end) {
  ++entries_;
  std::string upload;
  if (before_.known()) {
    auto entry = before_.entryFor(fileName);
    if (!entry) return;
    upload = std::move(*entry);
  }
  noted_.push_back({std::string(fileName), std::move(upload), start, end});
}

std::vector<NotedEntry> ListingLedger::kept(const UploadNames& after) const {
  std::vector<NotedEntry> kept;
  for (const NotedEntry& entry : noted_) {
    // The very entry the name led to before the batch file ran: where two
    // spellings of one DOS name were uploads, the one done leaves no line.
    const bool there = !after.known() ||
                       (entry.upload.empty() ? after.entryFor(entry.fileName).has_value() : after.holds(entry.upload));
    if (there) kept.push_back(entry);
  }
  return kept;
}

}  // namespace quild
