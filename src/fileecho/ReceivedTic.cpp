/*
 * Reads the bytes of a TIC into a ReceivedTic, or into a BadTic that says what is wrong.
 * readReceivedTic cuts the bytes into numbered lines and hands them to one Reader, which keeps
 * each line that is not blank and passes known keywords with a value on to be parsed into fields.
 * The first fault ends the reading and the partial result is dropped. A keyword that never comes
 * is no fault here, so callers must test the optional fields.
 */
#include "fileecho/ReceivedTic.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace quild::fileecho {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEndOfFile = '\x1A';
// Numbers are held to the signed 64-bit maximum so that the casts of Date and Path times to
// int64_t keep their value.
constexpr auto kLargestNumber = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// Gives every keyword a slot in firstLine_ only while Other is the last enumerator.
constexpr std::size_t kKeywords = static_cast<std::size_t>(TicKeyword::Other) + 1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isControl(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would count
  // as controls.
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

bool holdsControl(std::string_view text) {
  for (const char c : text) {
    if (isControl(c)) return true;
  }
  return false;
}

std::size_t blanksFrom(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

std::size_t wordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && !isBlank(text[at])) ++at;
  return at;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

// One or more decimal digits whose value is at most kLargestNumber.
std::optional<std::uint64_t> decimalNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so value never overflows. After 922337203685477580, a digit 7
    // still fits, but for 8 the bound drops to 922337203685477579 and the number is refused.
    if (value > (kLargestNumber - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint32_t> crcValue(std::string_view text) {
  // Exactly eight digits are wanted, so a CRC must be written with its leading zeros: "0000001F"
  // gives 31.
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

using Fault = std::optional<BadTic>;

// Takes the lines one by one into `tic`; the first fault ends the reading.
class Reader {
 public:
  Fault line(int number, std::string_view text);
  ReceivedTic tic;

 private:
  Fault known(TicKeyword keyword, std::string_view word, std::string_view value);
  Fault from(std::string_view value);
  Fault path(std::string_view value);
  Fault seenby(std::string_view value);
  template <typename Value>
  Fault once(std::optional<Value>& field, const Value& value, TicKeyword keyword, std::string_view word);

  BadTic bad(const std::string& what) const { return {"line " + std::to_string(number_) + ": " + what}; }

  // The line at hand: its number and where its value begins.
  int number_ = 0;
  // Counted in the line without its leading blanks, the same text that is stored in tic.lines;
  // from() relies on this to cut that text.
  std::size_t valueAt_ = 0;
  std::array<int, kKeywords> firstLine_{};  // where each keyword of one value was first given
};

Fault Reader::line(int number, std::string_view text) {
  number_ = number;
  // Measured before blanks are skipped, so an overlong line is a fault even if it is blank or its
  // keyword is unknown.
  if (text.size() > kLongestTicLine) {
    return BadTic{"line " + std::to_string(number) + " is longer than " + std::to_string(kLongestTicLine) + " bytes"};
  }
  text.remove_prefix(blanksFrom(text, 0));
  // A byte-order mark can only come before the first keyword; blanks may
  // stand on either side of it.
  while (tic.lines.empty() && text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
    text.remove_prefix(blanksFrom(text, 0));
  }
  // A blank line leaves no entry in tic.lines, though the caller has counted it.
  if (text.empty()) return std::nullopt;
  const std::size_t keywordEnd = wordEnd(text, 0);
  const std::string_view word = text.substr(0, keywordEnd);
  // For a keyword alone this equals text.size(), and the value is then empty.
  valueAt_ = blanksFrom(text, keywordEnd);
  const std::string_view value = text.substr(valueAt_);
  const TicKeyword keyword = ticKeyword(word);
  if (keyword == TicKeyword::Other) {
    // Unknown keywords are kept with their trailing blanks and are not checked further.
    tic.lines.push_back({keyword, std::string(text), std::string(value)});
    return std::nullopt;
  }
  const std::string_view trimmed = withoutTrailingBlanks(value);
  // Must come before known(), because from() edits the last entry of tic.lines. The text keeps its
  // trailing blanks; only the value is trimmed.
  tic.lines.push_back({keyword, std::string(text), std::string(trimmed)});
  // A known keyword without a value sets no field and is no fault, so a bare Desc line shows up in
  // tic.lines but not in tic.desc.
  if (trimmed.empty()) return std::nullopt;
  return known(keyword, word, trimmed);
}

template <typename Value>
Fault Reader::once(std::optional<Value>& field, const Value& value, TicKeyword keyword, std::string_view word) {
  int& first = firstLine_[static_cast<std::size_t>(keyword)];
  // A repeat with an equal value passes. Parsed values are compared, so "Size 010" after "Size 10"
  // agrees. The message names the keyword and the first line but not the values, which keeps a Pw
  // value out of it.
  if (field) {
    if (*field == value) return std::nullopt;
    return bad(std::string(word) + " again, with another value than in line " + std::to_string(first));
  }
  field = value;
  first = number_;
  return std::nullopt;
}

Fault Reader::known(TicKeyword keyword, std::string_view word, std::string_view value) {
  const std::string text(value);
  // For values that must be free of control codes. A tab inside the value counts as one, while a
  // space is allowed.
  const auto name = [&](std::optional<std::string>& field) -> Fault {
    if (holdsControl(value)) return bad("a control code in the " + std::string(word) + " value");
    return once(field, text, keyword, word);
  };
  const auto address = [&](std::optional<TicAddress>& field) -> Fault {
    const auto read = parseTicAddress(value);
    if (!read) return bad(std::string(word) + ' ' + quotedValue(value) + " is not an address");
    return once(field, *read, keyword, word);
  };
  switch (keyword) {
    case TicKeyword::Area:
      // Checked before the blank test, so a tab inside the tag is reported as a control code.
      if (holdsControl(value)) return bad("a control code in the Area tag");
      if (wordEnd(value, 0) != value.size()) return bad("the Area tag " + quotedValue(value) + " holds a blank");
      return once(tic.area, text, keyword, word);
    case TicKeyword::Areadesc:
      // Free text such as this is stored without a control code check, so whoever shows it must
      // expect such bytes.
      return once(tic.areaDescription, text, keyword, word);
    case TicKeyword::Origin:
      return address(tic.origin);
    case TicKeyword::From:
      return from(value);
    case TicKeyword::To:
      return address(tic.to);
    case TicKeyword::File:
      return name(tic.file);
    case TicKeyword::Lfile:
      return name(tic.longName);
    case TicKeyword::Size: {
      const auto size = decimalNumber(value);
      if (!size) return bad("Size " + quotedValue(value) + " is not a number of bytes");
      return once(tic.size, *size, keyword, word);
    }
    case TicKeyword::Date:
      if (const auto date = decimalNumber(value)) {
        return once(tic.date, static_cast<std::int64_t>(*date), keyword, word);
      }
      // A date that is not a plain number is passed over without a fault. The field stays unset,
      // and a later readable Date line can still fill it.
      return std::nullopt;
    case TicKeyword::Desc:
      // Description lines may repeat and are gathered in file order, duplicates included.
      tic.desc.push_back(text);
      return std::nullopt;
    case TicKeyword::Ldesc:
      tic.ldesc.push_back(text);
      return std::nullopt;
    case TicKeyword::Created:
      return once(tic.created, text, keyword, word);
    case TicKeyword::Magic:
      return name(tic.magic);
    case TicKeyword::Replaces:
      return name(tic.replaces);
    case TicKeyword::Crc: {
      const auto crc = crcValue(value);
      if (!crc) return bad("Crc " + quotedValue(value) + " is not 8 hex digits");
      return once(tic.crc, *crc, keyword, word);
    }
    case TicKeyword::Path:
      return path(value);
    case TicKeyword::Seenby:
      return seenby(value);
    case TicKeyword::Pw:
      return name(tic.password);
    case TicKeyword::Other:
      break;
  }
  return std::nullopt;
}

// The address, and nothing of the password some senders write after it.
Fault Reader::from(std::string_view value) {
  const std::string_view first = value.substr(0, wordEnd(value, 0));
  const auto read = parseTicAddress(first);
  if (!read) return bad("From " + quotedValue(first) + " is not an address");
  TicLine& kept = tic.lines.back();
  // For "From 2:250/1 WORD" the value begins at 5 and the address has 7 characters, so the stored
  // line is cut to the 12 of "From 2:250/1". The fault above quotes just the first word for the
  // same reason.
  kept.text.resize(valueAt_ + first.size());
  kept.value = std::string(first);
  return once(tic.from, *read, TicKeyword::From, "From");
}

Fault Reader::path(std::string_view value) {
  const std::size_t addressEnd = wordEnd(value, 0);
  const auto address = parseTicAddress(value.substr(0, addressEnd));
  if (!address) return bad("Path " + quotedValue(value) + " does not begin with an address");
  PathLine line{*address, std::nullopt, {}};
  std::size_t restAt = blanksFrom(value, addressEnd);
  const std::size_t timeEnd = wordEnd(value, restAt);
  // The time is optional. "2:250/1 86400 Thu" gives time 86400 and rest "Thu"; in "2:250/1 Thu"
  // the second word is no number, so restAt stays put and the word remains in rest.
  if (const auto time = decimalNumber(value.substr(restAt, timeEnd - restAt))) {
    line.time = static_cast<std::int64_t>(*time);
    restAt = blanksFrom(value, timeEnd);
  }
  line.rest = std::string(value.substr(restAt));
  tic.path.push_back(std::move(line));
  return std::nullopt;
}

Fault Reader::seenby(std::string_view value) {
  // The value comes trimmed and starts with a word, and the step skips the blanks between words,
  // so no empty word reaches the address parser.
  for (std::size_t at = 0; at < value.size(); at = blanksFrom(value, at)) {
    const std::size_t end = wordEnd(value, at);
    const std::string_view word = value.substr(at, end - at);
    const auto address = parseTicAddress(word);
    if (!address) return bad("Seenby " + quotedValue(word) + " is not an address");
    tic.seenby.push_back(*address);
    at = end;
  }
  return std::nullopt;
}

}  // namespace

std::variant<ReceivedTic, BadTic> readReceivedTic(std::string_view bytes) {
  if (bytes.size() > kLargestTic) {
    return BadTic{"the file has more than " + std::to_string(kLargestTic) + " bytes"};
  }
  // Only a single end mark as the very last byte is dropped; elsewhere it is an ordinary byte of
  // its line.
  if (bytes.ends_with(kEndOfFile)) bytes.remove_suffix(1);
  Reader reader;
  int number = 0;
  while (!bytes.empty()) {
    // When no line end is left, find_first_of gives npos and the minimum is the remaining size, so
    // an unterminated last line is read too.
    const std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
    if (auto fault = reader.line(++number, bytes.substr(0, end))) return *fault;
    std::size_t next = end;
    // CR LF counts as one line end, a lone CR or LF as one each. Blank lines are counted as well,
    // which keeps the numbers in messages true to the file.
    if (next < bytes.size()) next += bytes.substr(next).starts_with("\r\n") ? 2 : 1;
    bytes.remove_prefix(next);
  }
  // A member of a local is not moved by itself on return; without std::move all the vectors would
  // be copied.
  return std::move(reader.tic);
}

}  // namespace quild::fileecho
