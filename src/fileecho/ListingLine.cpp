#include "fileecho/ListingLine.h"

#include <algorithm>

#include "fileecho/Words.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

// The column a description begins in, after the name and its blanks, as the
// board and QUILD's own screen line show it.
constexpr std::size_t kDescriptionColumn = 14;
constexpr char kEndMark = '\x1A';

// The length of the line that starts `text`, with its line end.
std::size_t lineLength(std::string_view text) {
  const auto end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return text.size();
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

bool namesFile(std::string_view line, std::string_view name) {
  if (line.size() < name.size() || !platform::sameIgnoringCase(line.substr(0, name.size()), name)) return false;
  return line.size() == name.size() || line[name.size()] == ' ' || line[name.size()] == '\t' ||
         line[name.size()] == '\r' || line[name.size()] == '\n';
}

// What the listing needs before a line of its own: the end of its last line.
std::string_view lineEndBefore(std::string_view listing) {
  if (listing.empty() || listing.back() == '\n') return "";
  return listing.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::string listingLine(std::string_view name, std::string_view description) {
  std::string line(name);
  const std::string text = joinWords(splitWords(description));
  if (!text.empty()) {
    line.resize(std::max(kDescriptionColumn, name.size() + 1), ' ');
    line += text;
  }
  return line + "\r\n";
}

ListingUpdate updatedListing(std::string_view listing, std::string_view name, std::string_view line) {
  const std::string_view read = listing.substr(0, listing.find(kEndMark));
  const std::string_view rest = listing.substr(read.size());
  std::string kept;
  bool replaced = false;
  for (std::string_view left = read; !left.empty();) {
    const std::string_view each = left.substr(0, lineLength(left));
    left.remove_prefix(each.size());
    if (!namesFile(each, name)) {
      kept += each;
    } else if (!replaced) {
      kept += line;
      replaced = true;
    }
  }
  if (replaced) return {true, kept + std::string(rest)};
  const std::string added = std::string(lineEndBefore(read)) + std::string(line);
  if (rest.empty()) return {false, added};
  return {true, std::string(read) + added + std::string(rest)};
}

}  // namespace quild::fileecho
