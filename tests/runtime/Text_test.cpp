/*
 * Checks the text functions and the Int16 counter both by the bytes they give back and by the
 * number they fail with. Plain results are compared directly; calls that must fail go through
 * failureOf, which turns the failure into a number to compare. Error 5 stands for an illegal
 * argument or a text that would grow too long, error 6 for a number outside the 16-bit range.
 */
#include "runtime/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/ByteBlocks.h"
#include "support/InProcessRun.h"

namespace quild {
namespace {

using test::failureOf;

// The call is held as a function, so it runs inside the checking loop. The expected value is a
// std::string because some results hold a NUL, which a C string would cut short.
struct PartCase {
  const char* what;
  std::function<Text()> make;
  std::string expected;
};

TEST(Text, PartsBlanksCaseAndTrimming) {
  const Text abc("ABC");
  // Positions count from 1: midPart(abc, 2, 5) starts at B and gives "BC", and a start of 4 in a
  // text of 3 gives an empty text, not an error. The literal with \xe1 is split before "1!"
  // because the hex escape would otherwise take the 1 as another digit.
  const PartCase cases[] = {
      {"leftPart beyond the length", [&] { return leftPart(abc, Int16(5)); }, "ABC"},
      {"leftPart zero", [&] { return leftPart(abc, Int16(0)); }, ""},
      {"leftPart two", [&] { return leftPart(abc, Int16(2)); }, "AB"},
      {"rightPart one", [&] { return rightPart(abc, Int16(1)); }, "C"},
      {"rightPart of empty", [&] { return rightPart(Text(), Int16(3)); }, ""},
      {"midPart past the end", [&] { return midPart(abc, Int16(2), Int16(5)); }, "BC"},
      {"midPart start after the text", [&] { return midPart(abc, Int16(4), Int16(1)); }, ""},
      {"midPart count zero", [&] { return midPart(abc, Int16(1), Int16(0)); }, ""},
      {"blanks zero", [&] { return blanks(Int16(0)); }, ""},
      {"blanks three", [&] { return blanks(Int16(3)); }, "   "},
      {"charText NUL", [&] { return charText(Int16(0)); }, std::string(1, '\0')},
      {"upperCase a-z only", [&] { return upperCase(Text("abc-xyz\x82\xe1" "1!")); }, "ABC-XYZ\x82\xe1" "1!"},
      {"trimLeft keeps a leading tab", [&] { return trimLeft(Text("\tA ")); }, "\tA "},
      {"trimRight", [&] { return trimRight(Text("A  ")); }, "A"},
      {"trimLeft of blanks", [&] { return trimLeft(Text("   ")); }, ""},
      {"trimRight of blanks", [&] { return trimRight(Text("   ")); }, ""},
      {"trimRight keeps CR, LF and NUL", [&] { return trimRight(Text(std::string_view("A\r\n\0", 4))); },
       std::string("A\r\n\0", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.make().bytes(), c.expected) << c.what;
}

// Zero is a legal count but an illegal start for midPart. Codes end at 255, and the joined text
// would be 32000 + 800 = 32800 long, over the limit of 32767.
TEST(Text, IllegalArgumentsAreError5) {
  const Text abc("ABC");
  const std::function<void()> cases[] = {
      [&] { leftPart(abc, Int16(-1)); },
      [&] { rightPart(abc, Int16(-1)); },
      [&] { midPart(abc, Int16(0), Int16(1)); },
      [&] { midPart(abc, Int16(1), Int16(-1)); },
      [&] { blanks(Int16(-1)); },
      [&] { charText(Int16(256)); },
      [&] { charText(Int16(-1)); },
      [&] { concat(Text(std::string(32000, 'x')), Text(std::string(800, 'y'))); },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(failureOf(cases[i]), 5) << "case " << i;
}

TEST(Text, LongestTextAndEquality) {
  const Text longest(std::string(32767, 'x'));
  EXPECT_EQ(longest.length(), Int16(32767));
  EXPECT_EQ(failureOf([&] { concat(longest, Text("y")); }), 5);
  EXPECT_FALSE(textEquals(Text("A"), Text("A ")));
  EXPECT_FALSE(textEquals(Text("a"), Text("A")));
  EXPECT_TRUE(textEquals(Text(), Text("")));
}

TEST(Text, AppendedToItself) {
  for (const std::size_t size : {3u, 40u, 1000u}) {
    Text text(std::string(size, 'x'));
    // Source and target are one object here, so growing the storage must not lose the bytes still
    // to be copied.
    text.append(text);
    EXPECT_EQ(text.bytes(), std::string(2 * size, 'x'));
  }
}

// What lies in a text's storage past its end, left there by a longer text
// before, is no part of it for a look through its codes.
TEST(Text, CodesPastTheEndCountForNothing) {
  Text text(std::string(70, 'x') + "\r\n\0\x1a");
  for (const std::size_t size : {0u, 3u, 16u, 63u, 64u, 65u, 70u}) {
    text.assign(std::string(size, 'y'));
    // With no code below 0x0E in the text, findBelow gives the length. After the append, CR (0x0D)
    // stands at index size, so the same number is then a real find.
    EXPECT_EQ(findBelow(text.part(), 0x0E), size) << size;
    text.append('\r');
    EXPECT_EQ(findBelow(text.part(), 0x0E), size) << size;
    text.assign(std::string(70, 'x') + "\r\n\0\x1a");
  }
}

TEST(Int16, CountersOverflowPast32767) {
  Int16 counter(32766);
  ++counter;
  EXPECT_EQ(counter, Int16(32767));
  EXPECT_EQ(failureOf([&] { ++counter; }), 6);
  EXPECT_EQ(failureOf([] { Int16(-32768) - Int16(1); }), 6);
  EXPECT_EQ(failureOf([] { Int16::checked(40000); }), 6);
  // Only the result has to fit: -32768 + 32767 is -1, although one operand is at the very edge of
  // the range.
  EXPECT_EQ(Int16(-32768) + Int16(32767), Int16(-1));
}

}  // namespace
}  // namespace quild
