#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quild::hatch {

// What is appended to a link's reference (flow) file for one hatch: the data
// file's line without a directive (it stays where it is, for the other links),
// then "^" and the TIC's line (the mailer deletes the TIC once sent), each
// ended by CR LF. Both are absolute host paths. `lastByte` is the flow file's
// last byte, nothing when it is empty: a line the file leaves unended is ended
// first, so that the two lines stay lines of their own.
std::string flowLines(std::optional<char> lastByte, std::string_view dataPath, std::string_view ticPath);

}  // namespace quild::hatch
