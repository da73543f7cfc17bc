/*
 * Checks the exact bytes a Screen sends to a terminal for the codes put into it. A test sets up a
 * fake terminal, lets the screen take it over, puts codes and may give the terminal back; the
 * helpers return the bytes of just that step, while the screen remembers its cursor between steps.
 * Further tests drive the screen through a Console and check the code page 437 glyphs that the
 * bytes are made from.
 */
#include "runtime/Screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/FakeTerminal.h"
#include "runtime/Console.h"
#include "runtime/Cp437.h"

namespace quild {
namespace {

// The buffer is new on each call, so the result holds the bytes of these codes alone. It is copied
// to a string because the view ends with the buffer.
std::string shown(Screen& screen, std::string_view codes) {
  ConsoleBytes out;
  for (const char c : codes) screen.put(static_cast<unsigned char>(c), out);
  return std::string(out.view());
}

std::string takeOver(Screen& screen) {
  ConsoleBytes out;
  screen.takeOver(out);
  return std::string(out.view());
}

std::string giveBack(Screen& screen) {
  ConsoleBytes out;
  screen.giveBack(out);
  return std::string(out.view());
}

// A terminal of 20 columns and 4 rows: the scroll region is rows 1 to 3.
class ScreenOnTerminal : public ::testing::Test {
 protected:
  // The size is columns, then rows; the cursor is row, then column.
  ScreenOnTerminal() {
    terminal.size = {20, 4};
    terminal.cursor = std::pair{1, 1};
  }
  test::FakeTerminal terminal;
};

// The cursor is found on row 4, below the region, so it goes up to row 3 and keeps column 6; after
// ab it stands on 8. Setting or resetting the scroll region sends a terminal's cursor home, so
// both sequences must put the cursor in place after that.
TEST_F(ScreenOnTerminal, TakesTheScreenOneRowAboveTheLastAndGivesItBack) {
  terminal.cursor = std::pair{4, 6};
  Screen screen(terminal);
  EXPECT_EQ(takeOver(screen), "\x1b[?7l\x1b[1;3r\x1b[3;6H");
  EXPECT_EQ(shown(screen, "ab"), "ab");
  EXPECT_EQ(giveBack(screen), "\x1b[r\x1b[?7h\x1b[3;8H");
}

struct BytesCase {
  const char* name;
  std::string codes;
  std::string bytes;
};

void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

// The fixture is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class ScreenBytes : public ScreenOnTerminal, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(ScreenBytes, FromTheTopLeftCorner) {
  Screen screen(terminal);
  // The bytes of taking over are dropped here, so that a case lists only those of its own codes.
  takeOver(screen);
  EXPECT_EQ(shown(screen, GetParam().codes), GetParam().bytes);
}

// Fills one line of the 20 columns exactly, so the code after it decides what happens to the wrap.
const std::string kFull(20, 'a');

// A full line sends no line end by itself: whether \r and x follow or x alone, one \r\n goes out
// before the x. The clear erases from the top to the cursor, so it first moves to row 3, column
// 20, which leaves row 4 as it is. Cursor moves are gathered: right, right and left after an a
// give the single move to column 3. A tab is sent as blanks, seven of them from column 2 to column
// 9.
INSTANTIATE_TEST_SUITE_P(Screen, ScreenBytes,
                         ::testing::Values(BytesCase{"LineEnd", "ab\rcd\ne", "ab\r\ncd\r\ne"},
                                           BytesCase{"FullLineThenLineEnd", kFull + "\rx", kFull + "\r\nx"},
                                           BytesCase{"FullLineThenMore", kFull + "x", kFull + "\r\nx"},
                                           // On the region's last row the line feed scrolls the region only.
                                           BytesCase{"ScrollInsideTheRegion", "a\rb\rc\rd", "a\r\nb\r\nc\r\nd"},
                                           BytesCase{"ClearFromTheWindowFoot", "a\fb", "a\x1b[3;20H\x1b[1J\x1b[1;1Hb"},
                                           BytesCase{"CursorMoveIsWrittenBeforeTheNextGlyph", "a\x1c\x1c\x1dz",
                                                     "a\x1b[1;3Hz"},
                                           BytesCase{"BellAndTab", "a\a\tb", "a\a       b"},
                                           BytesCase{"SymbolsAndLetters", "\x01\x82\xb3", "☺é│"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RetakeCase {
  const char* name;
  std::optional<std::pair<int, int>> found;
  std::string bytes;
};

void PrintTo(const RetakeCase& c, std::ostream* out) { *out << c.name; }

class ScreenRetake : public ScreenOnTerminal, public ::testing::WithParamInterface<RetakeCase> {};

// The cursor is changed between giving back and taking over, as another program would change it,
// so a screen that trusted its own old position would fail.
TEST_P(ScreenRetake, AsksForTheCursorAgain) {
  Screen screen(terminal);
  takeOver(screen);
  shown(screen, "ab");
  giveBack(screen);
  terminal.cursor = GetParam().found;
  EXPECT_EQ(takeOver(screen) + shown(screen, "x"), GetParam().bytes);
}

// Where the cursor is below the window or unknown, the screen goes to the foot of the region, and
// a line feed there scrolls it by one row, so x lands on a fresh row.
INSTANTIATE_TEST_SUITE_P(
    Screen, ScreenRetake,
    ::testing::Values(RetakeCase{"InsideTheWindow", std::pair{2, 3}, "\x1b[?7l\x1b[1;3r\x1b[2;3Hx"},
                      RetakeCase{"BelowTheWindow", std::pair{4, 5}, "\x1b[?7l\x1b[1;3r\x1b[3;1H\nx"},
                      RetakeCase{"Unknown", std::nullopt, "\x1b[?7l\x1b[1;3r\x1b[3;1H\nx"}),
    [](const auto& info) { return std::string(info.param.name); });

// The length of 8 keeps the NUL in the string. 01h, 1Bh, 7Fh and 9Bh are control codes to an
// eight-bit terminal, 9Bh starting a control sequence just as ESC [ does, so each becomes a
// question mark; B3h and FFh go out unchanged.
TEST_F(ScreenOnTerminal, EightBitTerminalGetsTheCodesThatAreSafe) {
  terminal.utf8 = false;
  Screen screen(terminal);
  takeOver(screen);
  EXPECT_EQ(shown(screen, std::string("A\x00\x01\x1b\x7f\x9b\xb3\xff", 8)), "A ????\xb3\xff");
}

TEST(ScreenThroughConsole, FitRuleCountsTheColumnsOfTheScreenLine) {
  test::FakeTerminal terminal;
  terminal.cursor = std::pair{1, 1};
  {
    // The console must end before the output is compared, because the closing sequence is written
    // by then. The last line end has no \r\n of its own: it shows only in the final position, row
    // 5, column 1.
    Console console(terminal, Console::sinkFor(terminal));
    console.printText(std::string(70, 'a'));
    console.printText(std::string(11, 'b'));  // one more than the ten columns left
    console.endLine();
    console.printText(std::string(70, 'a'));
    console.printText(std::string(10, 'c'));  // fills the line
    console.printText("y");                   // no columns left, and no empty row
    console.endLine();
  }
  EXPECT_EQ(terminal.output, "\x1b[?7l\x1b[1;24r\x1b[1;1H" + std::string(70, 'a') + "\r\n" + std::string(11, 'b') +
                                 "\r\n" + std::string(70, 'a') + std::string(10, 'c') + "\r\ny" +
                                 "\x1b[r\x1b[?7h\x1b[5;1H");
}

struct GlyphCase {
  const char* name;
  unsigned char code;
  const char* utf8;
};

void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class ScreenGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ScreenGlyphs, InUtf8) {
  ConsoleBytes out;
  appendCp437(GetParam().code, true, out);
  EXPECT_EQ(out.view(), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenGlyphs,
                         ::testing::Values(GlyphCase{"NulAsBlank", 0x00, " "}, GlyphCase{"Smiley", 0x01, "☺"},
                                           GlyphCase{"EscapeAsArrow", 0x1b, "←"}, GlyphCase{"LetterA", 0x41, "A"},
                                           GlyphCase{"Tilde", 0x7e, "~"}, GlyphCase{"DeleteAsHouse", 0x7f, "⌂"},
                                           GlyphCase{"CCedilla", 0x80, "Ç"}, GlyphCase{"EAcute", 0x82, "é"},
                                           GlyphCase{"Peseta", 0x9e, "₧"}, GlyphCase{"BoxVertical", 0xb3, "│"},
                                           GlyphCase{"BoxDoubleCorner", 0xc9, "╔"}, GlyphCase{"FullBlock", 0xdb, "█"},
                                           GlyphCase{"SharpS", 0xe1, "ß"}, GlyphCase{"NoBreakSpace", 0xff, "\u00a0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// NUL is left out because it shares the blank with 20h. The counter is an int, as an unsigned char
// would never reach 256.
TEST(ScreenGlyphTable, EveryCodeButNulHasAGlyphOfItsOwn) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code) glyphs.insert(cp437Glyph(static_cast<unsigned char>(code)));
  EXPECT_EQ(glyphs.size(), 255u);
  EXPECT_EQ(cp437Glyph(0x00), U' ');
  for (int code = 0x20; code < 0x7f; ++code) EXPECT_EQ(cp437Glyph(static_cast<unsigned char>(code)), char32_t(code));
}

}  // namespace
}  // namespace quild
