/*
 * Runs splitWords on whole lines and compares the numbered slots it fills with the expected words.
 * The fixture's split helper does each call and gives back slots 1 to count, while the word table
 * itself lives on through a test, so later lines meet what earlier ones left. The rest covers the
 * limit of 50 slots and long lines, checked against a simple splitter written here.
 */
#include "runtime/WordSplitter.h"

#include <gtest/gtest.h>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

class WordSplitterTest : public ::testing::Test {
 protected:
  test::TempTree tree;
  // Built from tree.root(), so tree has to stay declared before it.
  test::InProcessRun run{tree.root(), tree.root()};
  WordTable words;

  std::vector<std::string> split(const std::string& text) {
    Text line(text);
    // A count that no line here produces, so that splitWords has to set it itself, even to 0 for
    // an empty line.
    Int16 count(99);
    splitWords(run.context(), line, count, words);
    EXPECT_TRUE(line.empty());
    std::vector<std::string> slots;
    for (int i = 1; i <= count.value(); ++i) slots.push_back(words[i].bytes());
    return slots;
  }
};

// Only the blank separates; tabs, commas and semicolons stay within a word. Leading blanks cost no
// extra slot, but blanks after a word open one even when nothing follows: "ABC   " gives "ABC" and
// an empty slot.
TEST_F(WordSplitterTest, Table) {
  using Slots = std::vector<std::string>;
  const struct {
    std::string line;
    Slots slots;
  } cases[] = {
      {"ABC", {"ABC"}},
      {" ABC  DEF", {"ABC", "DEF"}},
      {"ABC DEF ", {"ABC", "DEF", ""}},
      {"ABC   ", {"ABC", ""}},
      {"   ABC", {"ABC"}},
      {"", {}},
      {"   ", {""}},
      {" ", {""}},
      {"A\tB C", {"A\tB", "C"}},
      {"A,B;C", {"A,B;C"}},
      {"\xe9t\xe9 \x01", {"\xe9t\xe9", "\x01"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.line), c.slots) << c.line;
}

TEST_F(WordSplitterTest, SlotsKeepWhatEarlierLinesLeft) {
  split("A B C");
  EXPECT_EQ(split("X"), std::vector<std::string>{"X"});
  EXPECT_EQ(words[2].bytes(), "B");
  EXPECT_EQ(words[3].bytes(), "C");
  // An empty line counts no slots and writes none, so slot 1 still holds the X.
  EXPECT_TRUE(split("").empty());
  EXPECT_EQ(words[1].bytes(), "X");
}

TEST_F(WordSplitterTest, FiftyWordsFitAFiftyFirstSlotDoesNot) {
  std::string fifty;
  for (int i = 1; i <= 50; ++i) fifty += (i > 1 ? " w" : "w") + std::to_string(i);
  EXPECT_EQ(split(fifty).size(), 50u);
  EXPECT_EQ(split("   " + fifty).size(), 50u);
  // Each of these lines needs slot 51: a single blank after the fiftieth word is enough to open
  // it.
  for (const std::string& line : {fifty + " ", fifty + " w51", fifty + "    "}) {
    EXPECT_EQ(failureOf([&] { split(line); }), 9);
    EXPECT_EQ(run.context().location.module(), Module::Parser);
    EXPECT_EQ(words[50].bytes(), "w50");
  }
}

// The line is looked at 64 codes at a time: words that end at the end of
// such a block, begin at its start, or span several blocks come out as any
// other, as a code-by-code splitting gives them.
TEST_F(WordSplitterTest, WordsAcrossBlocksOfTheLine) {
  // The first blank of a run opens a slot and further ones do nothing. As afterWord starts out
  // true, a leading blank opens slot 1 and the first word then fills it: " A" gives just "A".
  const auto byCode = [](const std::string& line) {
    std::vector<std::string> slots;
    bool afterWord = true;
    for (const char c : line) {
      if (c != ' ') {
        if (slots.empty()) slots.emplace_back();
        slots.back() += c;
        afterWord = true;
      } else if (afterWord) {
        slots.emplace_back();
        afterWord = false;
      }
    }
    return slots;
  };
  // The first word takes lengths 1, 4, 7 and so on to 139, among them 64, where it ends exactly
  // with a block.
  for (std::size_t blanks = 0; blanks < 3; ++blanks) {
    for (std::size_t first = 1; first <= 140; first += 3) {
      for (const std::size_t second : {1u, 2u, 61u, 63u, 64u, 65u, 130u}) {
        const std::string line =
            std::string(first, 'a') + std::string(blanks + 1, ' ') + std::string(second, 'b') + std::string(blanks, ' ');
        EXPECT_EQ(split(line), byCode(line)) << first << " " << second << " " << blanks;
      }
    }
  }
}

TEST_F(WordSplitterTest, LongestText) {
  // 16383 + 1 + 16383 = 32767, the longest a text can be.
  const std::string line = std::string(16383, 'a') + " " + std::string(16383, 'b');
  EXPECT_EQ(split(line), (std::vector<std::string>{std::string(16383, 'a'), std::string(16383, 'b')}));
}

}  // namespace
}  // namespace quild
