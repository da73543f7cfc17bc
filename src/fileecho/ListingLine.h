#pragma once

#include <string>
#include <string_view>

namespace quild::fileecho {

// The line of the board's listing (FILES.BBS) for the file `name`: the name,
// blanks up to the fifteenth column, then the description, its words joined
// with single blanks so that no control character breaks the line, and CR
// LF; the name alone when there is no description. QUILD reads such a line
// back as the same name and description.
std::string listingLine(std::string_view name, std::string_view description);

// What a listing becomes with the line of one file.
struct ListingUpdate {
  bool whole = false;  // `bytes` are the listing's new content, else what to append to it
  std::string bytes;
};

// The listing `listing` with `line`, the line of the file `name`: in place of
// the first line that begins with that name (in any letter case, followed by
// a blank, a tab or the line's end), later such lines dropped; else appended
// at the end, after CR LF (or the LF) a last line lacks. Lines end in LF, CR
// LF or a lone CR, and every other byte stays as it is. DOS's end mark (1Ah)
// ends the listing for the programs that read it: nothing after it is looked
// at, and a new line goes before it.
ListingUpdate updatedListing(std::string_view listing, std::string_view name, std::string_view line);

}  // namespace quild::fileecho
