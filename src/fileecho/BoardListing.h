#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// The host path of the listing `listing` (a plain name) in the folder of the
// data file at `dataPath`.
std::string listingBeside(const std::string& dataPath, const std::string& listing);

// What became of a file's line in the board's listing.
struct ListingOutcome {
  bool listed = false;             // the line is in the listing
  std::optional<Problem> problem;  // what went wrong, whether it is or not
};

// Puts the line of the file `name` with its description into the board's
// listing at `path` (see ListingLine.h), made when missing. The listing is
// the board's, which may append to it at the same moment, and anyone who may
// write the download folder may put something else in its place: it is
// opened once, an ordinary file and never a link. A new line is appended in
// one write; a listing that changes otherwise is written anew, complete and
// synced, and put in its place, but only while it is still the file that was
// read and as long as it was (else it is read again, a few times at most and
// a moment apart). What the board appends to the old listing until the
// moment after the exchange moves over to the new one. The line is on the
// disk, file and folder, or a problem says why not; no part of a line stays
// but for what a problem says.
ListingOutcome listFile(const QueueRoles& host, const std::string& path, std::string_view name,
                        std::string_view description);

}  // namespace quild::fileecho
