#include "runtime/NumberReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "runtime/Failure.h"

namespace quild {

namespace {

// Step 11: the reader scans no more than this many characters.
constexpr std::size_t kLookLimit = 255;
// Step 5: the number of significant digits that are used.
constexpr std::size_t kSignificantDigits = 18;
// Exponent digits beyond this magnitude cannot change the outcome (overflow or
// zero), so the exponent is held there instead of growing without bound.
constexpr long kExponentCap = 1'000'000;
// A decimal exponent handed to from_chars is clamped to this magnitude: with at
// most 18 digits, 10^±1000 is far outside the range of a double either way.
constexpr long kFormatExponentCap = 1000;

constexpr int kEnd = -1;

// The characters of the text from one position on, at most kLookLimit of them;
// everything beyond counts as the end of the text.
class Cursor {
 public:
  Cursor(std::string_view text, std::size_t start)
      : text_(text), position_(start), end_(std::min(text.size(), start + kLookLimit)) {}

  int peek() const {
    return position_ < end_ ? static_cast<unsigned char>(text_[position_]) : kEnd;
  }
  void advance() { ++position_; }

  // Decimal form: blanks, tabs, line feeds and carriage returns are ignored
  // wherever they stand (they still count towards the look limit).
  int peekIgnoringBlanks() {
    while (position_ < end_ && isIgnored(text_[position_])) ++position_;
    return peek();
  }

 private:
  static bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  std::string_view text_;
  std::size_t position_;
  std::size_t end_;
};

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDecimalDigit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Step 10: "%" and "&" require the value to lie in the range of a signed 16-
// or 32-bit integer; "#" and "!" require nothing.
void checkIntegerMark(int mark, long long value) {
  const bool fits = mark == '%' ? value >= INT16_MIN && value <= INT16_MAX
                                : value >= INT32_MIN && value <= INT32_MAX;
  if (!fits) raise(Error::TypeMismatch);
}

// Step 7: the decimal number digits × 10^exponent, rounded to the nearest
// double by from_chars. `digits` holds 1 to 18 digits, the first not zero.
double toDouble(const std::string& digits, long exponent) {
  const long clamped = std::clamp(exponent, -kFormatExponentCap, kFormatExponentCap);
  std::string formatted = digits + 'e' + std::to_string(clamped);
  double value = 0.0;
  const auto [end, error] = std::from_chars(formatted.data(), formatted.data() + formatted.size(),
                                            value, std::chars_format::scientific);
  if (error == std::errc::result_out_of_range) {
    // from_chars reports both overflow and underflow this way and leaves the
    // value alone. The value is at least 10^(digits - 1 + exponent): a value
    // of 1 or more out of range is too large, anything else is too small.
    if (static_cast<long>(digits.size()) + clamped > 0) raise(Error::Overflow);
    return 0.0;
  }
  if (error != std::errc{} || end != formatted.data() + formatted.size()) {
    raise(Error::Overflow);  // cannot happen for the text formed above
  }
  if (std::isinf(value)) raise(Error::Overflow);
  return value;
}

// Steps 3 to 7 and 10 for the decimal form.
double readDecimal(Cursor cursor) {
  bool negative = false;
  int c = cursor.peekIgnoringBlanks();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.advance();
  }

  // The mantissa: the value is digits × 10^scale.
  std::string digits;
  long scale = 0;
  bool anyDigit = false;
  bool point = false;
  for (c = cursor.peekIgnoringBlanks();; c = cursor.peekIgnoringBlanks()) {
    if (isDecimalDigit(c)) {
      anyDigit = true;
      const bool leadingZero = digits.empty() && c == '0';
      if (leadingZero) {
        if (point) --scale;
      } else if (digits.size() < kSignificantDigits) {
        digits.push_back(static_cast<char>(c));
        if (point) --scale;
      } else if (!point) {
        ++scale;  // dropped without rounding, but still a power of ten
      }
    } else if (c == '.' && !point) {
      point = true;  // a second point ends the number
    } else {
      break;
    }
    cursor.advance();
  }

  // The exponent: "E" or "D" always starts one; no digits means 0.
  bool exponentPart = false;
  long exponent = 0;
  if (upper(c) == 'E' || upper(c) == 'D') {
    exponentPart = true;
    cursor.advance();
    bool exponentNegative = false;
    c = cursor.peekIgnoringBlanks();
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      cursor.advance();
    }
    for (c = cursor.peekIgnoringBlanks(); isDecimalDigit(c); c = cursor.peekIgnoringBlanks()) {
      exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
      cursor.advance();
    }
    if (exponentNegative) exponent = -exponent;
  }

  double value = 0.0;
  if (!digits.empty()) {
    value = toDouble(digits, scale + exponent);
    if (negative && value != 0.0) value = -value;  // a zero has no sign
  }

  if (c == '%' || c == '&') {
    if (!anyDigit || point || exponentPart) raise(Error::TypeMismatch);
    // An integer without point or exponent: digits × 10^scale with scale >= 0.
    // More than ten digits in all is beyond any 32-bit value.
    if (static_cast<long>(digits.size()) + scale > 10) raise(Error::TypeMismatch);
    long long integer = 0;
    for (char digit : digits) integer = integer * 10 + (digit - '0');
    for (long i = 0; i < scale; ++i) integer *= 10;
    checkIntegerMark(c, negative ? -integer : integer);
  }
  return value;
}

// Steps 8 to 10 for the radix form; `start` is the position of the first
// character after "&".
double readRadix(std::string_view text, std::size_t start) {
  unsigned radix = 8;
  if (start < text.size()) {
    const int letter = upper(static_cast<unsigned char>(text[start]));
    if (letter == 'H') {
      radix = 16;
      ++start;
    } else if (letter == 'O') {
      ++start;
    }
  }
  Cursor cursor(text, start);

  bool negative = false;
  int c = cursor.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.advance();
  }

  // Digits that need more than 32 bits keep only the low 32 bits (wrap modulo 2^32).
  std::uint32_t u = 0;
  bool anyDigit = false;
  for (c = cursor.peek();; c = cursor.peek()) {
    unsigned digit = radix;
    if (isDecimalDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && upper(c) >= 'A' && upper(c) <= 'F') {
      digit = static_cast<unsigned>(upper(c) - 'A' + 10);
    }
    if (digit >= radix) break;
    anyDigit = true;
    u = u * radix + digit;
    cursor.advance();
  }

  if (c == '%' || c == '&') {
    checkIntegerMark(c, negative ? -static_cast<long long>(u) : static_cast<long long>(u));
  }
  if (!anyDigit) return 0.0;

  const std::uint32_t pattern = negative ? 0u - u : u;
  if ((pattern >> 16) == 0 && c != '&') {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
  }
  return static_cast<std::int32_t>(pattern);
}

}  // namespace

double readNumber(const Text& text) {
  const std::string_view bytes = text.view();
  std::size_t start = 0;
  while (start < bytes.size() && isLeadingBlank(bytes[start])) ++start;
  if (start < bytes.size() && bytes[start] == '&') return readRadix(bytes, start + 1);
  return readDecimal(Cursor(bytes, start));
}

Int16 roundToInt16(double value) {
  if (std::isnan(value)) raise(Error::Overflow);
  // Under the default rounding mode (never changed by the program) nearbyint
  // rounds halfway cases to the even integer.
  const double rounded = std::nearbyint(value);
  if (rounded < Int16::kMin || rounded > Int16::kMax) raise(Error::Overflow);
  return Int16(static_cast<std::int16_t>(rounded));
}

}  // namespace quild
