#include "runtime/NumberReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Failure.h"
#include "runtime/Text.h"

namespace quild {
namespace {

// The error number a call ends the run with, or nothing when it returns.
template <typename Call>
std::optional<int> failureOf(Call call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return std::nullopt;
}

double read(const std::string& bytes) { return readNumber(Text(std::string_view(bytes))); }

std::string repeat(std::size_t count, char c) { return std::string(count, c); }

struct ValueCase {
  std::string text;
  double expected;
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    double actual = 0.0;
    const auto failure = failureOf([&] { actual = read(c.text); });
    ASSERT_FALSE(failure.has_value()) << "failed with error " << *failure;
    EXPECT_EQ(actual, c.expected);  // exact comparison
  }
}

TEST(NumberReaderTest, ReadsThePartsCases) {
  expectValues({
      {"50", 50},
      {" 4 0", 40},
      {"12ABC", 12},
      {"&H20", 32},
      {"&h1f", 31},
      {"&O17", 15},
      {"2.5", 2.5},
      {"3.5", 3.5},
      {"-.5", -0.5},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d3", 1000},
      {"1.5E2", 150},
      {"12 E 3", 12000},
      {"", 0},
      {"NONE", 0},
      {"-", 0},
      {".", 0},
      {"+", 0},
      {"$5", 0},
      {"1,000", 1},
      {"1E-400", 0},
      {"12%", 12},
      {"12&", 12},
      {"&H", 0},
      {"&H 10", 0},
  });
}

TEST(NumberReaderTest, ReadsTheDecimalForm) {
  expectValues({
      // Leading blanks, tabs and line feeds; inside the number also carriage returns.
      {"\t\n 7", 7},
      {"\r7", 7},
      {"- 1 . 5", -1.5},
      {"1\t2\n3\r4", 1234},
      {"1 2 . 3 4", 12.34},
      {"+5", 5},
      {"-5", -5},
      {"+-5", 0},
      {"5-3", 5},
      {"5+3", 5},
      {"1.2.3", 1.2},
      {"1..5", 1},
      {"1.", 1},
      {".25", 0.25},
      {"-0", 0},
      {"0.000", 0},
      // Exponents.
      {"12D", 12},
      {"12E+", 12},
      {"12E-", 12},
      {"12DE", 12},
      {"1E+-5", 1},
      {"1E- 2", 0.01},
      {"1.5e-1", 0.15},
      {"25E-1", 2.5},
      {"1E0003", 1000},
      {"0E99999", 0},
      {"E5", 0},
      {"1E-99999", 0},
      {"1E-999999999999999999999", 0},
      {"-1E-400", 0},
      // Type marks that change nothing.
      {"12#", 12},
      {"1.5#", 1.5},
      {"1.5!", 1.5},
      {"1E3#", 1000},
      {"12 %", 12},
      {"0%", 0},
      {"-0%", 0},
      {"32767%", 32767},
      {"-32768%", -32768},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"00000000000000000000000000012%", 12},
      {"1.2.%", 1.2},  // the second point ended the number; "%" does not follow it
      {"12%ABC", 12},
      // Correctly rounded conversion.
      {"0.1", 0.1},
      {"0.3", 0.3},
      {"123.456", 123.456},
      {"1.7976931348623157E308", 1.7976931348623157e308},
      {"1.7976931348623158E308", std::numeric_limits<double>::max()},
      {"179769313486231580E291", std::numeric_limits<double>::max()},  // just below the midpoint
      {"2.2250738585072014E-308", std::numeric_limits<double>::min()},
      {"4.9E-324", std::numeric_limits<double>::denorm_min()},
      {"-4.9E-324", -std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062328E-324", std::numeric_limits<double>::denorm_min()},
      {"2E-324", 0},
      {"1E-310", 1e-310},
      {"1E308", 1e308},
      {"1E22", 1e22},
      {"1E23", 1e23},
  });
}

TEST(NumberReaderTest, ReadsTheRadixForm) {
  expectValues({
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H-1", -1},
      {"&HFFFF&", 65535},
      {"&17", 15},
      {"&o17", 15},
      {"&O17", 15},
      {"&H", 0},
      {"&H 10", 0},
      {"&", 0},
      {"&8", 0},
      {"&O8", 0},
      {"&O78", 7},
      {"&-7", -7},
      {"&O-7", -7},
      {"&H+10", 16},
      {"&H-", 0},
      {"&H-0", 0},
      {"&H -1", 0},
      {"&HG", 0},
      {"&H10G", 16},
      {"&Hff", 255},
      {"&HaBcD", static_cast<double>(static_cast<short>(0xABCD))},
      {"&H1FFFF", 131071},
      {"&H-8000", -32768},
      {"&H-FFFF", -65535},
      {"&H-10000", -65536},
      {"&H80000000", -2147483648.0},
      {"&H7FFFFFFF", 2147483647.0},
      {"&O177777", -1},
      {"&O37777777777", -1},
      {" \t\n&H10", 16},
      {"&HFFFF &", -1},  // the character right after the digits is a blank
      {"&H8000#", -32768},
      {"&HFFFF!", -1},
      // Type marks in radix form.
      {"&H-1%", -1},
      {"&H-8000%", -32768},
      {"&H7FFF%", 32767},
      {"&H%", 0},
      {"&H-%", 0},
      {"&H&", 0},
      {"&H8000&", 32768},
      {"&H-1&", -1},
      {"&H7FFFFFFF&", 2147483647.0},
      {"&H-80000000&", -2147483648.0},
      // More than 32 bits keeps the low 32 bits.
      {"&H100000000", 0},
      {"&H123456789", static_cast<double>(0x23456789)},
      {"&H1FFFFFFFF", -1},
  });
}

TEST(NumberReaderTest, UsesEighteenSignificantDigits) {
  expectValues({
      // 2^60 + 129 (19 digits) would round up to 2^60 + 256; the 18 used digits,
      // times ten, give 2^60 + 124, which rounds to 2^60.
      {"1152921504606847105", 0x1p60},
      // 25 digits: 2^80 + 134217729 lies above the midpoint to the next double,
      // but the 18 used digits times 10^7 lie below it.
      {"1208925819614629308923905", 0x1p80},
      {"1234567890123456789012345", 123456789012345678e7},
      {"1234567890123456789", 1234567890123456780.0},
      {"9999999999999999999999", 999999999999999999e4},
      // After the point, later digits are dropped and do not scale:
      // 1 + 2^-53 + a little would round up; 1.00000000000000011 rounds down.
      {"1.000000000000000111023", 1.0},
      {"1.2345678901234567899", 1.23456789012345678},
      {"123456789012345678.9", 123456789012345678.0},
      {"1234567890123456789.9", 1234567890123456780.0},
      // Leading zeros are not significant, before or after the point.
      {"0001152921504606847105", 0x1p60},
      {"000000000000000000001.000000000000000111023", 1.0},
      {"0.00000000000000000000012345", 1.2345e-22},
      {"-0000000000000000000000000000000000000000001", -1},
  });
  // Twenty zeros after the point, then 19 digits of which 18 are used.
  EXPECT_EQ(read("0.000000000000000000001152921504606847105"), 115292150460684710e-38);
}

TEST(NumberReaderTest, LooksAtNoMoreThan255Characters) {
  const double ones = 111111111111111111e237;  // 18 used digits, 237 more before the point
  expectValues({
      {repeat(255, '1'), ones},
      {repeat(256, '1'), ones},  // the 256th digit is beyond the limit
      {repeat(254, '1'), 111111111111111111e236},
      {repeat(254, '0') + "5", 5},
      {repeat(255, '0') + "5", 0},
      // Leading blanks, tabs and line feeds are not counted.
      {repeat(300, ' ') + "42", 42},
      {repeat(300, ' ') + repeat(254, '0') + "5", 5},
      {repeat(100, '\t') + repeat(100, '\n') + repeat(254, '0') + "5", 5},
      // Ignored blanks inside the number are counted.
      {"4" + repeat(253, ' ') + "2", 42},
      {"4" + repeat(254, ' ') + "2", 4},
      {"\r" + repeat(253, '0') + "5", 5},
      {"\r" + repeat(254, '0') + "5", 0},
      // A type mark beyond the limit is not seen.
      {"1.5" + repeat(252, '0') + "%", 1.5},
      {"1" + repeat(254, ' ') + "&", 1},
      {"1E" + repeat(252, '0') + "3", 1000},
      {"1E" + repeat(253, '0') + "3", 1},
      // Radix form: counted from the first character after the radix letter,
      // or after "&" when no radix letter follows.
      {"&H" + repeat(254, '0') + "1", 1},
      {"&H" + repeat(255, '0') + "1", 0},
      {"&" + repeat(254, '0') + "7", 7},
      {"&" + repeat(255, '0') + "7", 0},
      {"&O" + repeat(254, '0') + "7", 7},
      {"&O" + repeat(255, '0') + "7", 0},
      {"  &H" + repeat(251, '0') + "FFFF", -1},
      {"&H" + repeat(250, '0') + "FFFF&", 65535},
      {"&H" + repeat(251, '0') + "FFFF&", -1},  // the "&" is beyond the limit
      {"&H" + repeat(251, '0') + "8000%", -32768},
  });
  EXPECT_EQ(failureOf([&] { read("1.5" + repeat(251, '0') + "%"); }), 13);
  EXPECT_EQ(failureOf([&] { read("&H" + repeat(250, '0') + "8000%"); }), 13);
}

struct ErrorCase {
  std::string text;
  int error;
};

TEST(NumberReaderTest, EndsTheRunOnOverflowAndTypeMismatch) {
  const std::vector<ErrorCase> cases = {
      // From the Part.
      {"1E400", 6},
      {"1.5%", 13},
      {"40000%", 13},
      {"&HFFFF%", 13},
      {"%", 13},
      // Overflow: the value rounds to infinity.
      {"-1E400", 6},
      {"1E309", 6},
      {"1E99999", 6},
      {"1E999999999999999999999999", 6},
      {"1.7976931348623159E308", 6},
      {"1797693134862315900000E287", 6},
      {"179769313486231581E291", 6},  // just above the midpoint to 2^1024
      {"0.00000000000000000001E330", 6},
      {"1E400%", 6},  // too large is found before the type mark is looked at
      // Type mismatch in decimal form.
      {"32768%", 13},
      {"-32769%", 13},
      {"2147483648&", 13},
      {"-2147483649&", 13},
      {"12345678901&", 13},
      {"123456789012345678901234%", 13},
      {"1.%", 13},
      {".5&", 13},
      {"1E3%", 13},
      {"1E%", 13},
      {"1D0&", 13},
      {"-%", 13},
      {".%", 13},
      {"+&", 13},
      {"\r&H10", 13},  // a leading carriage return is not skipped: decimal form, no digit
      // Type mismatch in radix form.
      {"&H8000%", 13},
      {"&H-8001%", 13},
      {"&HFFFFFFFF&", 13},
      {"&H80000000&", 13},
      {"&H-80000001&", 13},
      {"&H-FFFFFFFF&", 13},
      {"&O100000%", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    EXPECT_EQ(failureOf([&] { read(c.text); }), c.error);
  }
}

struct RoundCase {
  std::string text;
  std::optional<int> value;  // nothing: the run ends with error 6
};

TEST(NumberReaderTest, RoundsToInt16AfterReading) {
  const std::vector<RoundCase> cases = {
      {"40", 40},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"0.5", 0},
      {"1.5", 2},
      {"-0.5", 0},
      {"-1.5", -2},
      {"-3.5", -4},
      {"2.4999", 2},
      {"2.5001", 3},
      {"-2.5001", -3},
      {"32767.4", 32767},
      {"32767.5", std::nullopt},
      {"-32768.6", std::nullopt},
      {"1E5", std::nullopt},
      {"-32768.5", -32768},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"32766.5", 32766},
      {"-32767.5", -32768},
      {"&HFFFF", -1},
      {"&HFFFF&", std::nullopt},
      {"1E300", std::nullopt},
      {"4.9E-324", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    const double real = read(c.text);
    Int16 result;
    const auto failure = failureOf([&] { result = roundToInt16(real); });
    if (c.value) {
      ASSERT_FALSE(failure.has_value()) << "failed with error " << *failure;
      EXPECT_EQ(result.value(), *c.value);
    } else {
      EXPECT_EQ(failure, 6);
    }
  }
}

TEST(NumberReaderTest, RoundToInt16RejectsNonFiniteValues) {
  EXPECT_EQ(failureOf([] { roundToInt16(std::numeric_limits<double>::quiet_NaN()); }), 6);
  EXPECT_EQ(failureOf([] { roundToInt16(std::numeric_limits<double>::infinity()); }), 6);
  EXPECT_EQ(failureOf([] { roundToInt16(-std::numeric_limits<double>::infinity()); }), 6);
  EXPECT_EQ(roundToInt16(-0.0).value(), 0);
}

}  // namespace
}  // namespace quild
