/*
 * Builds new texts from existing ones, leaving the arguments unchanged. Lengths and positions are
 * checked first and raise "Illegal function call" when out of range, while a count past the end of
 * the text just yields what is there.
 */
#include "runtime/Text.h"

#include <algorithm>

namespace quild {

namespace {

constexpr char kBlank = ' ';

void requireNotNegative(Int16 n) {
  if (n < Int16(0)) raise(Error::IllegalFunctionCall);
}

// `substr` shortens an overlong count but throws if `from` exceeds the size, so callers keep
// `from` within the text.
Text slice(const Text& s, std::size_t from, std::size_t count) {
  return Text(s.view().substr(from, count));
}

}  // namespace

Text concat(const Text& a, const Text& b) {
  Text result = a;
  result.append(b);
  return result;
}

bool textEquals(const Text& a, const Text& b) { return a == b; }

Int16 textLength(const Text& s) { return s.length(); }

Text charText(Int16 code) {
  if (code < Int16(0) || code > Int16(255)) raise(Error::IllegalFunctionCall);
  const char c = static_cast<char>(code.value());
  return Text(std::string_view(&c, 1));
}

Text leftPart(const Text& s, Int16 n) {
  requireNotNegative(n);
  return slice(s, 0, static_cast<std::size_t>(n.value()));
}

Text rightPart(const Text& s, Int16 n) {
  requireNotNegative(n);
  // Capped here because the subtraction below would wrap: for 3 bytes and n = 5, count is 3 and
  // the slice starts at 0.
  const std::size_t count = std::min(s.size(), static_cast<std::size_t>(n.value()));
  return slice(s, s.size() - count, count);
}

Text midPart(const Text& s, Int16 start, Int16 n) {
  requireNotNegative(n);
  if (start < Int16(1)) raise(Error::IllegalFunctionCall);
  // Positions count from 1: start 4 in a 3-byte text gives 3, which is past the end and yields an
  // empty text.
  const auto from = static_cast<std::size_t>(start.value() - 1);
  if (from >= s.size()) return Text();
  return slice(s, from, static_cast<std::size_t>(n.value()));
}

Text blanks(Int16 n) {
  requireNotNegative(n);
  return Text(std::string_view(std::string(static_cast<std::size_t>(n.value()), kBlank)));
}

Text upperCase(const Text& s) {
  std::string bytes(s.view());
  for (char& c : bytes) {
    // Only ASCII letters change; other bytes stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return Text(std::string_view(bytes));
}

Text trimLeft(const Text& s) {
  const auto first = s.view().find_first_not_of(kBlank);
  return first == std::string_view::npos ? Text() : slice(s, first, s.size() - first);
}

Text trimRight(const Text& s) {
  const auto last = s.view().find_last_not_of(kBlank);
  return last == std::string_view::npos ? Text() : slice(s, 0, last + 1);
}

}  // namespace quild
