/*
 * Writes a pending record as six keyword lines and reads it back strictly. The keyword table
 * drives both directions, so its order is the file format. The parser splits the bytes into views
 * first, then checks and copies the values.
 */
#include "fileecho/PendingRecord.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fileecho/DataFile.h"
#include "fileecho/Words.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

// The values in pendingRecordText and the indexes in parsePendingRecord follow this order; change
// all three together.
constexpr std::array<std::string_view, 6> kKeywords{"Link", "Flavour", "Area", "File", "Data", "Tic"};

// The values of the six lines, in order, when `bytes` has exactly those.
std::optional<std::vector<std::string_view>> recordValues(std::string_view bytes) {
  std::vector<std::string_view> values;
  for (const std::string_view keyword : kKeywords) {
    const auto end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    // The length test refuses an empty value and keeps the index that follows in range: "Link "
    // has 5 characters, and 5 <= 4 + 1 fails it.
    if (line.size() <= keyword.size() + 1 || !line.starts_with(keyword) || line[keyword.size()] != ' ') {
      return std::nullopt;
    }
    values.push_back(line.substr(keyword.size() + 1));
  }
  // Anything after the sixth line feed refuses the whole record.
  if (!bytes.empty()) return std::nullopt;
  return values;
}

// A tag as an AREA statement takes it: one word.
bool oneWord(std::string_view text) {
  const auto words = splitWords(text);
  return words.size() == 1 && words[0] == text;
}

}  // namespace

// Nothing is checked here: an empty value, or one with a line feed in it, gives text that
// parsePendingRecord refuses.
std::string pendingRecordText(const PendingRecord& record) {
  const std::array<std::string, 6> values{formatFtnAddress(record.link),
                                          std::string(flavourName(record.flavour)),
                                          record.area,
                                          record.fileName,
                                          record.dataPath,
                                          record.ticPath};
  std::string text;
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    text += kKeywords[i];
    text += ' ';
    text += values[i];
    text += '\n';
  }
  return text;
}

std::optional<PendingRecord> parsePendingRecord(std::string_view bytes) {
  const auto values = recordValues(bytes);
  if (!values) return std::nullopt;
  const auto link = parseFtnAddress((*values)[0]);
  const auto flavour = parseFlavour((*values)[1]);
  // Comparing with the formatted address accepts just the spelling pendingRecordText writes; the
  // flavour is held to the same rule.
  if (!link || (*values)[0] != formatFtnAddress(*link)) return std::nullopt;
  if (!flavour || (*values)[1] != flavourName(*flavour)) return std::nullopt;
  PendingRecord record{*link,
                       *flavour,
                       std::string((*values)[2]),
                       std::string((*values)[3]),
                       std::string((*values)[4]),
                       std::string((*values)[5])};
  if (!oneWord(record.area) || !platform::isPlainName(record.fileName)) return std::nullopt;
  if (!listablePath(record.dataPath) || !listablePath(record.ticPath)) return std::nullopt;
  return record;
}

std::string pendingRecordEntry(std::string_view base) { return std::string(base) + ".PND"; }

bool isPendingRecordName(std::string_view name) {
  // Two letters, six digits and four characters of extension make 12. The digits are upper-case
  // hex, so "QH4b0e88.PND" is not taken.
  if (name.size() != 12 || !name.starts_with("QH") || !name.ends_with(".PND")) return false;
  return std::all_of(name.begin() + 2, name.begin() + 8,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace quild::fileecho
