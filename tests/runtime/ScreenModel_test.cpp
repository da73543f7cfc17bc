/*
 * Feeds strings of screen codes to a ScreenModel and compares the rows it then holds and where its
 * cursor stands. No terminal takes part: the Actions passed to put and resume are dropped, so
 * these tests bind the model's own state and not what would be sent to a screen. The last row lies
 * outside the text window, which is why a screen of 4 rows scrolls after 3. The larger tests are
 * tables whose cases hold a name, a start, the input and the expected result.
 */
#include "runtime/ScreenModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quild {

// Found by the failure messages through the position's own namespace.
void PrintTo(const ScreenModel::Position& at, std::ostream* out) { *out << '(' << at.row << ',' << at.column << ')'; }

namespace {

using Position = ScreenModel::Position;

// One Actions object serves all codes of a call and goes with it. The model keeps its state
// between calls, so a test can feed in steps and look at the cursor in between.
void feed(ScreenModel& model, std::string_view codes) {
  ScreenModel::Actions actions;
  for (const char c : codes) model.put(static_cast<unsigned char>(c), actions);
}

// Every row of the screen, trailing blanks cut.
std::vector<std::string> shown(const ScreenModel& model) {
  std::vector<std::string> rows;
  for (int row = 1; row <= model.rows(); ++row) {
    std::string text(model.row(row));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased. On a row filled to its end the erase starts at the end and removes nothing.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// The added rows are empty strings, which is what shown() makes of blank rows, so a test lists
// rows only down to the last one with text.
std::vector<std::string> padded(std::vector<std::string> rows, std::size_t count) {
  rows.resize(count);
  return rows;
}

TEST(ScreenModel, TextLongerThanTheLineGoesOnOnTheNextRow) {
  ScreenModel model(80, 25, Position{1, 1});
  feed(model, std::string(80, 'a') + "b");
  EXPECT_EQ(shown(model), padded({std::string(80, 'a'), "b"}, 25));
  EXPECT_EQ(model.cursor(), (Position{2, 2}));
}

TEST(ScreenModel, FullLineRestsOnTheLastColumnSoTheLineEndLeavesNoEmptyRow) {
  ScreenModel model(80, 25, Position{1, 1});
  feed(model, std::string(80, 'a'));
  EXPECT_EQ(model.cursor(), (Position{1, 80}));
  EXPECT_EQ(model.columnsUsed(), 80);
  // The line end takes the step to row 2 that the full line still had to make. Were that step
  // taken at the 80th letter, the cursor would land on row 3 here and leave row 2 empty.
  feed(model, "\r");
  EXPECT_EQ(model.cursor(), (Position{2, 1}));
  EXPECT_EQ(model.columnsUsed(), 0);
  feed(model, "x");
  EXPECT_EQ(shown(model), padded({std::string(80, 'a'), "x"}, 25));
}

// The codes are a std::string and not a char pointer so that a case can hold a NUL, given with its
// length.
struct CharactersCase {
  const char* name;
  Position start;
  std::string codes;
  std::vector<std::string> window;  // rows from the top; the rest are blank
  Position cursor;
};

// GoogleTest finds this through the argument's namespace; without it a failure would show the
// struct as raw bytes.
void PrintTo(const CharactersCase& c, std::ostream* out) { *out << c.name; }

class ScreenModelCharacters : public ::testing::TestWithParam<CharactersCase> {};

// A screen of 20 columns and 4 rows: a text window of 3 rows.
TEST_P(ScreenModelCharacters, ChangeTheScreenAsTheTableSays) {
  const CharactersCase& c = GetParam();
  ScreenModel model(20, 4, c.start);
  feed(model, c.codes);
  EXPECT_EQ(shown(model), padded(c.window, 4));
  EXPECT_EQ(model.cursor(), c.cursor);
}

// Tab stops are columns 1, 9 and 17. From column 1 a tab goes to 9, so the b after it leaves the
// cursor on 10; after 18 characters no stop is left in the 20 columns, and b starts row 2. In
// MoveAfterAFullLineStaysOnIt the cursor rests on column 20, one step left makes it 19, and x
// replaces the 19th a.
INSTANTIATE_TEST_SUITE_P(
    Screen, ScreenModelCharacters,
    ::testing::Values(
        CharactersCase{"BellLeavesTheCursor", {1, 1}, "a\ab", {"ab"}, {1, 3}},
        CharactersCase{"TabFromTheFirstColumn", {1, 1}, "\tb", {"        b"}, {1, 10}},
        CharactersCase{"TabBeforeAStopIsOneBlank", {1, 1}, "1234567\tb", {"1234567 b"}, {1, 10}},
        CharactersCase{"TabOnAStopGoesToTheNext", {1, 1}, "12345678\tb", {"12345678        b"}, {1, 18}},
        CharactersCase{"TabEndsWithTheLine", {1, 1}, "123456789012345678\tb", {"123456789012345678", "b"}, {2, 2}},
        CharactersCase{"LineFeedAndReturnStartANewLine", {1, 4}, "a\nb\rc", {"   a", "b", "c"}, {3, 2}},
        CharactersCase{"NewLineOnTheWindowFootScrolls", {1, 1}, "1\n2\n3\n4\n5", {"3", "4", "5"}, {3, 2}},
        CharactersCase{
            "WrapOnTheWindowFootScrolls", {3, 1}, std::string(20, 'a') + "b", {"", std::string(20, 'a'), "b"}, {3, 2}},
        CharactersCase{"VerticalTabToTheWindowTop", {3, 5}, "\x0bx", {"x"}, {1, 2}},
        CharactersCase{"FormFeedClearsTheWindow", {1, 1}, "ab\ncd\x0cx", {"x"}, {1, 2}},
        CharactersCase{"Right", {2, 5}, "\x1cx", {"", "     x"}, {2, 7}},
        CharactersCase{"Left", {2, 5}, "\x1dx", {"", "   x"}, {2, 5}},
        CharactersCase{"Up", {2, 5}, "\x1ex", {"    x"}, {1, 6}},
        CharactersCase{"Down", {2, 5}, "\x1fx", {"", "", "    x"}, {3, 6}},
        CharactersCase{"MovesStopAtTheWindowTopLeft", {1, 1}, "\x1d\x1ex", {"x"}, {1, 2}},
        CharactersCase{
            "MovesStopAtTheWindowFootRight", {3, 20}, "\x1c\x1fx", {"", "", std::string(19, ' ') + "x"}, {3, 20}},
        CharactersCase{"MoveAfterAFullLineStaysOnIt",
                       {1, 1},
                       std::string(20, 'a') + "\x1dx",
                       {std::string(18, 'a') + "xa"},
                       {1, 20}},
        CharactersCase{"OtherControlsAreSymbols",
                       {1, 1},
                       std::string("\x00\x01\x06\x08\x0e\x1b\x7f", 7),
                       {std::string("\x00\x01\x06\x08\x0e\x1b\x7f", 7)},
                       {1, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  std::optional<Position> found;
  Position cursor;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class ScreenModelStart : public ::testing::TestWithParam<StartCase> {};

// With 25 rows the text window is rows 1 to 24, so no start may leave the cursor on row 25.
TEST_P(ScreenModelStart, CursorStartsInTheTextWindow) {
  EXPECT_EQ(ScreenModel(80, 25, GetParam().found).cursor(), GetParam().cursor);
}

// A position outside is brought to the nearest one in the window, row and column each for itself:
// (25,1) becomes (24,1) and (30,99) becomes (24,80).
INSTANTIATE_TEST_SUITE_P(Screen, ScreenModelStart,
                         ::testing::Values(StartCase{"InsideTheWindow", Position{10, 7}, {10, 7}},
                                           StartCase{"OnTheLastRowGoesOneHigher", Position{25, 1}, {24, 1}},
                                           StartCase{"UnknownGoesToTheWindowFoot", std::nullopt, {24, 1}},
                                           StartCase{"BeyondTheScreenGoesToTheWindowCorner", Position{30, 99}, {24, 80}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResumeCase {
  const char* name;
  std::optional<Position> found;
  std::vector<std::string> window;
  Position cursor;
};

void PrintTo(const ResumeCase& c, std::ostream* out) { *out << c.name; }

class ScreenModelResume : public ::testing::TestWithParam<ResumeCase> {};

// The model starts on row 3, the foot of the window, and writes abc there. A position in the
// window is taken as it is and no row moves. Row 4 or an unknown position scrolls the window by
// one, so abc rises to row 2 and the cursor starts at (3,1), whatever column was found.
TEST_P(ScreenModelResume, GoesOnBelowWhatTheOtherProgramWrote) {
  ScreenModel model(20, 4, Position{3, 1});
  feed(model, "abc");
  ScreenModel::Actions actions;
  model.resume(GetParam().found, actions);
  EXPECT_EQ(shown(model), padded(GetParam().window, 4));
  EXPECT_EQ(model.cursor(), GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenModelResume,
                         ::testing::Values(ResumeCase{"InsideTheWindow", Position{2, 7}, {"", "", "abc"}, {2, 7}},
                                           ResumeCase{"OnTheLastRowScrolls", Position{4, 7}, {"", "abc"}, {3, 1}},
                                           ResumeCase{"UnknownScrolls", std::nullopt, {"", "abc"}, {3, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quild
