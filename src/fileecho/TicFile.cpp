/*
 * Builds the text of one TIC in memory, line by line, from the data that all TICs of a hatch share
 * and the two things that differ from link to link, the password and the To address. The order of
 * the calls is the order of the lines, and each line goes through one helper, so that the blank
 * after the keyword and the line end are the same throughout.
 */
#include "fileecho/TicFile.h"

#include <string_view>

#include "cli/ProgramTexts.h"
#include "fileecho/DescriptionLines.h"
#include "fileecho/HexDigits.h"
#include "fileecho/UtcDate.h"

namespace quild::fileecho {

namespace {

void addLine(std::string& text, std::string_view keyword, std::string_view value) {
  text += keyword;
  text += ' ';
  text += value;
  text += "\r\n";
}

}  // namespace

std::string ticText(const Hatch& hatch, const std::string& password, const std::optional<FtnAddress>& to) {
  const std::string origin = formatFtnAddress(hatch.origin);
  std::string text;
  addLine(text, "Area", hatch.area);
  if (hatch.areaDescription) addLine(text, "Areadesc", *hatch.areaDescription);
  addLine(text, "Origin", origin);
  addLine(text, "From", origin);
  if (to) addLine(text, "To", formatFtnAddress(*to));
  addLine(text, "File", hatch.fileName);
  addLine(text, "Size", std::to_string(hatch.size));
  // A Unix time cannot say a moment before 1970.
  if (hatch.modified >= 0) addLine(text, "Date", std::to_string(hatch.modified));
  // The split gives one Desc and the lines that follow it; an empty part adds no line at all.
  const auto description = descriptionLines(hatch.description);
  if (!description.desc.empty()) addLine(text, "Desc", description.desc);
  for (const auto& line : description.ldesc) addLine(text, "Ldesc", line);
  addLine(text, "Created", "by " + cli::versionLine("quild-hatch"));
  addLine(text, "Crc", upperHex(hatch.crc, 8));
  // Number and date come from the same value, so they cannot disagree: a `now` of 0 gives "0 Thu
  // Jan  1 00:00:00 1970 UTC" after the address.
  addLine(text, "Path", origin + ' ' + std::to_string(hatch.now) + ' ' + utcDateText(hatch.now));
  addLine(text, "Seenby", origin);
  for (const auto& link : hatch.downlinks) addLine(text, "Seenby", formatFtnAddress(link));
  addLine(text, "Pw", password);
  return text;
}

}  // namespace quild::fileecho
