#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fileecho/BadTic.h"
#include "fileecho/TicAddress.h"
#include "fileecho/TicKeyword.h"

namespace quild::fileecho {

// One line of a received TIC, as the forwarder passes it on or leaves it.
struct TicLine {
  TicKeyword keyword = TicKeyword::Other;
  // The line from its keyword on, without its end; a From line only up to the
  // end of its address, so a password after it is never kept.
  std::string text;
  // What follows the keyword and the blanks or tabs after it; for a known
  // keyword without blanks or tabs at its end.
  std::string value;

  // A known keyword without a value: it is not passed on.
  bool blank() const { return keyword != TicKeyword::Other && value.empty(); }

  friend bool operator==(const TicLine&, const TicLine&) = default;
};

// A Path line: the system, when it processed the file, and what it added.
struct PathLine {
  TicAddress address;
  std::optional<std::int64_t> time;  // Unix time; nothing when the second word is no decimal number
  std::string rest;                  // what follows the time (or the address), blanks before it dropped

  friend bool operator==(const PathLine&, const PathLine&) = default;
};

// A TIC that another system sent, read but not yet checked: every line in
// the order received, and the values of its known keywords. Blank lines and
// blank keywords give no value.
struct ReceivedTic {
  std::vector<TicLine> lines;  // every line but the empty ones

  std::optional<std::string> area;             // one word, no control code
  std::optional<std::string> areaDescription;  // as received, bytes and all
  std::optional<TicAddress> origin;
  std::optional<TicAddress> from;  // the first word of its line; what follows is dropped
  std::optional<TicAddress> to;
  std::optional<std::string> file;      // no control code; whether it is 8.3 is checked later
  std::optional<std::string> longName;  // Lfile or Fullname, no control code
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> date;  // Unix time; nothing when not a decimal number
  std::vector<std::string> desc;     // in order, as received
  std::vector<std::string> ldesc;    // in order, as received
  std::optional<std::string> created;
  std::optional<std::string> magic;     // no control code
  std::optional<std::string> replaces;  // no control code; wildcards as they came
  std::optional<std::uint32_t> crc;
  std::vector<PathLine> path;           // in order
  std::vector<TicAddress> seenby;       // in order, one or more from each line
  std::optional<std::string> password;  // Pw, no control code

  friend bool operator==(const ReceivedTic&, const ReceivedTic&) = default;
};

// The most bytes a TIC may have, and the most a line may have without its
// end: four times the 256 bytes (with CR LF) that a writer must keep to, so
// that the long Ldesc lines some hatchers write are still read.
inline constexpr std::size_t kLargestTic = 256 * 1024;
inline constexpr std::size_t kLongestTicLine = 1024;

// Reads the bytes of one TIC file. Lines end in CR LF, LF or a lone CR (the
// last one may have no end); a UTF-8 byte-order mark before the first
// keyword and a DOS end-of-file mark (1Ah) as the last byte are skipped;
// lines of nothing but blanks and tabs are empty. A line is a keyword in any
// letter case, blanks or tabs, its value; blanks and tabs before the keyword
// are dropped.
//
// The TIC is bad, with a reason that names the line, when it is larger than
// kLargestTic or a line is longer than kLongestTicLine; when a value the
// forwarder acts on is malformed: a name (Area, File, Lfile, Magic,
// Replaces, Pw) holds a control code, the Area tag a blank, Origin, From, To
// or a Seenby word is not an address, a Path line does not begin with one,
// Size is not a decimal number of bytes, Crc is not 8 hex digits (either
// case); or when a keyword of one value comes again with another one.
// Descriptions and the lines of other keywords keep their bytes.
std::variant<ReceivedTic, BadTic> readReceivedTic(std::string_view bytes);

}  // namespace quild::fileecho
