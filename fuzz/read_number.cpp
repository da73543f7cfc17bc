// readNumber over an arbitrary text, then roundToInt16 of what it read: a
// finite real or 6 or 13, a rounded value in range or 6, and the simple forms
// checked against the standard library's reading of them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/Checks.h"
#include "runtime/NumberReader.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;

namespace {

// Longer texts are left out of checkPlainDecimal and checkBlanksIgnored. checkPlainInteger and
// checkRadix need no such bound, as they limit the digits themselves.
constexpr std::size_t kLookLimit = 255;

struct Outcome {
  int failure = 0;
  double value = 0.0;
  // Two failures are equal by number alone. Values are compared bit for bit, so 0.0 and -0.0
  // differ here although == holds them equal.
  bool operator==(const Outcome& other) const {
    return failure == other.failure && (failure != 0 || std::memcmp(&value, &other.value, sizeof value) == 0);
  }
};

Outcome read(std::string_view text) {
  Outcome outcome;
  outcome.failure = failureOf([&] { outcome.value = readNumber(Text(text)); });
  return outcome;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

// Nearest integer, halfway cases to the even one, for |value| < 2^52.
long long roundedHalfEven(double value) {
  // floor rounds towards minus infinity, so rest is never negative and one rule serves both signs:
  // 2.5 gives 2 and 0.5, and the even 2 stays; -2.5 gives -3 and 0.5, and the odd -3 goes up to
  // -2.
  const double below = std::floor(value);
  auto rounded = static_cast<long long>(below);
  const double rest = value - below;
  if (rest > 0.5 || (rest == 0.5 && rounded % 2 != 0)) ++rounded;
  return rounded;
}

void checkRounding(double value) {
  Int16 rounded;
  const int failure = failureOf([&] { rounded = roundToInt16(value); });
  // Settles huge values before roundedHalfEven, whose cast to long long is undefined for a value
  // that does not fit.
  if (std::fabs(value) > 1e6) {
    promise(failure == 6, "roundToInt16 of a value far out of range fails with 6");
    return;
  }
  const long long expected = roundedHalfEven(value);
  // The range is judged after rounding: 32767.5 becomes 32768 and must fail, while -32768.5
  // becomes -32768 and must succeed.
  if (expected < -32768 || expected > 32767) {
    promise(failure == 6, "roundToInt16 fails with 6 when the rounded value is out of range");
  } else {
    promise(failure == 0 && rounded.value() == expected, "roundToInt16 rounds to nearest, halfway to even");
  }
}

// A sign and 1 to 15 decimal digits, and optionally a type mark after them.
void checkPlainInteger(std::string_view text, const Outcome& outcome) {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::size_t digits = digitsFrom(text, sign);
  // Fifteen digits stay below 2^53, so a double holds the integer exactly.
  if (digits == 0 || digits > 15) return;
  const std::size_t rest = text.size() - sign - digits;
  const char mark = rest == 1 ? text.back() : '\0';
  if (rest > 1 || (rest == 1 && mark != '%' && mark != '&' && mark != '#' && mark != '!')) return;
  const long long integer = std::stoll(std::string(text.substr(0, sign + digits)));
  // -1 means no range to check, as with #, ! or no mark. The negative side reaches one further:
  // "-32768%" is accepted, "32768%" must fail.
  const long long limit = mark == '%' ? 32767 : mark == '&' ? 2147483647 : -1;
  if (limit > 0 && (integer > limit || integer < -limit - 1)) {
    promise(outcome.failure == 13, "a type mark that the integer does not satisfy fails with 13");
    return;
  }
  promise(outcome.failure == 0 && outcome.value == static_cast<double>(integer),
          "a plain decimal integer reads as std::stoll of it");
}

// Digits with a point and an exponent, at most 15 significant digits and a
// small power of ten, within the characters the reader looks at: one
// correctly rounded operation gives the value.
void checkPlainDecimal(std::string_view text, const Outcome& outcome) {
  if (text.size() > kLookLimit) return;
  std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const bool negative = at == 1 && text[0] == '-';
  std::string mantissa(text.substr(at, digitsFrom(text, at)));
  at += mantissa.size();
  long power = 0;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = digitsFrom(text, ++at);
    // Joins the digits on both sides of the point and lowers the power to match: "12.50" gives
    // "1250" and -2, and the loop below turns that into "125" and -1.
    mantissa += text.substr(at, fraction);
    power -= static_cast<long>(fraction);
    at += fraction;
  }
  if (mantissa.empty()) return;
  // strchr also finds the closing NUL of its list, so a NUL in the text must be ruled out
  // separately.
  if (at < text.size() && std::strchr("EeDd", text[at]) != nullptr && text[at] != '\0') {
    ++at;
    const bool exponentNegative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponentDigits = digitsFrom(text, at);
    if (exponentDigits == 0 || exponentDigits > 3) return;
    const long exponent = std::stol(std::string(text.substr(at, exponentDigits)));
    power += exponentNegative ? -exponent : exponent;
    at += exponentDigits;
  }
  if (at != text.size()) return;
  // With nothing but zeros find_first_not_of gives npos, and the minimum then erases the whole
  // mantissa.
  mantissa.erase(0, std::min(mantissa.find_first_not_of('0'), mantissa.size()));
  while (!mantissa.empty() && mantissa.back() == '0') {
    mantissa.pop_back();
    ++power;
  }
  // Comes before the limit on the power, so that "0E999" is checked too.
  if (mantissa.empty()) {
    promise(outcome.failure == 0 && outcome.value == 0.0, "zero reads as 0");
    return;
  }
  // Up to 10^22 a power of ten is exact in a double, as are 15 digits, so a single multiplication
  // or division rounds once.
  if (mantissa.size() > 15 || std::labs(power) > 22) return;
  const double expected = std::strtod((mantissa + "e" + std::to_string(power)).c_str(), nullptr);
  promise(outcome.failure == 0 && outcome.value == (negative ? -expected : expected),
          "a short decimal reads as its nearest real");
}

// "&H" with 1 to 8 hexadecimal digits, or "&", "&O" with 1 to 10 octal ones.
void checkRadix(std::string_view text, const Outcome& outcome) {
  if (text.size() < 2 || text[0] != '&') return;
  const bool hex = text[1] == 'H' || text[1] == 'h';
  const std::size_t start = hex || text[1] == 'O' || text[1] == 'o' ? 2 : 1;
  const std::string digits(text.substr(start));
  const char* valid = hex ? "0123456789ABCDEFabcdef" : "01234567";
  if (digits.empty() || digits.size() > (hex ? 8u : 10u) || digits.find_first_not_of(valid) != std::string::npos) {
    return;
  }
  // Ten octal digits are 30 bits and eight hexadecimal ones 32, so the cast loses nothing.
  const auto u = static_cast<std::uint32_t>(std::stoull(digits, nullptr, hex ? 16 : 8));
  // The width is chosen by the value, not by the digits written: "&HFFFF" and "&H0000FFFF" give
  // -1, "&H10000" gives 65536.
  const double expected = (u >> 16) == 0 ? static_cast<std::int16_t>(u) : static_cast<std::int32_t>(u);
  promise(outcome.failure == 0 && outcome.value == expected, "a radix number reads as its 16- or 32-bit pattern");
}

// In decimal form blanks, tabs, CRs and LFs are ignored wherever they stand.
void checkBlanksIgnored(std::string_view text, const Outcome& outcome) {
  // In a longer text, dropping blanks could bring characters from beyond the limit into view and
  // change the number.
  if (text.size() > kLookLimit || text.find('&') != std::string_view::npos) return;
  std::string packed;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed += c;
  }
  promise(read(packed) == outcome, "blanks, tabs and line breaks do not change a decimal number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size > Text::kMaxLength) return 0;
  const std::string_view text(reinterpret_cast<const char*>(input), size);
  const Outcome outcome = read(text);
  if (outcome.failure != 0) {
    promise(outcome.failure == 6 || outcome.failure == 13, "readNumber fails only with 6 or 13");
  } else {
    // Finiteness comes first, since checkRounding would let a NaN past its size test and into the
    // cast.
    promise(std::isfinite(outcome.value), "readNumber gives a finite real");
    checkRounding(outcome.value);
  }
  checkPlainInteger(text, outcome);
  checkPlainDecimal(text, outcome);
  checkRadix(text, outcome);
  checkBlanksIgnored(text, outcome);
  return 0;
}
