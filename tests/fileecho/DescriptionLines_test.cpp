#include "fileecho/DescriptionLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::fileecho {
namespace {

using Lines = std::vector<std::string>;

// Words of `length` letters each, "a..." "b..." and so on, `count` of them.
std::string words(int count, int length) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + i % 26));
  }
  return text;
}

TEST(DescriptionLinesTest, ShortDescriptionsTakeOneDescLine) {
  EXPECT_EQ(descriptionLines("CRC test vector").desc, "CRC test vector");
  EXPECT_EQ(descriptionLines("CRC test vector").ldesc, Lines{});
  EXPECT_EQ(descriptionLines("  A  fine\tgame \r\n").desc, "A fine game");
  const std::string longest(73, 'x');  // "Desc " + 73 + CR LF = 80
  EXPECT_EQ(descriptionLines(longest).desc, longest);
  EXPECT_EQ(descriptionLines(longest).ldesc, Lines{});
}

TEST(DescriptionLinesTest, EmptyDescriptionNoLines) {
  for (const char* text : {"", "   ", "\t"}) {
    EXPECT_EQ(descriptionLines(text).desc, "");
    EXPECT_EQ(descriptionLines(text).ldesc, Lines{});
  }
}

TEST(DescriptionLinesTest, CutAtTheLastBlankThatFitsAndAllOfItInLdesc) {
  // 12 words of 5 letters: 71 bytes fit, the 13th word does not.
  const std::string text = words(13, 5);
  const auto lines = descriptionLines(text);
  EXPECT_EQ(lines.desc, words(12, 5));
  EXPECT_EQ(lines.ldesc, Lines{text});

  // 73 bytes exactly, then one more word.
  const std::string exact = std::string(70, 'x') + " yy";
  EXPECT_EQ(descriptionLines(exact + " z").desc, exact);
  EXPECT_EQ(descriptionLines(exact + " z").ldesc, Lines{exact + " z"});
  // One byte too many for the last word: it goes.
  EXPECT_EQ(descriptionLines(std::string(70, 'x') + " yyy").desc, std::string(70, 'x'));
}

TEST(DescriptionLinesTest, AWordLongerThanTheLineIsCutHard) {
  const std::string word(100, 'w');
  EXPECT_EQ(descriptionLines(word).desc, std::string(73, 'w'));
  EXPECT_EQ(descriptionLines(word).ldesc, Lines{word});
  EXPECT_EQ(descriptionLines("short " + word).desc, "short");
  const std::string giant(600, 'g');
  EXPECT_EQ(descriptionLines(giant).ldesc,
            (Lines{std::string(248, 'g'), std::string(248, 'g'), std::string(104, 'g')}));
  EXPECT_EQ(descriptionLines("short " + giant + " end").ldesc,
            (Lines{"short", std::string(248, 'g'), std::string(248, 'g'), std::string(104, 'g') + " end"}));
}

// `count` times the bytes of one character.
std::string times(int count, std::string_view character) {
  std::string text;
  for (int i = 0; i < count; ++i) text += character;
  return text;
}

// A word cut inside has its pieces end between two characters of UTF-8,
// one, two or three bytes short of the limit; bytes that form no UTF-8
// sequence (a DOS code page's letters) are cut at the limit.
TEST(DescriptionLinesTest, AWordIsNeverCutInsideAUtf8Sequence) {
  const std::string e = "\xC3\xA9";              // e acute, two bytes
  const std::string euro = "\xE2\x82\xAC";       // three bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
  const struct {
    std::string word;
    std::string desc;
    Lines ldesc;
  } cases[] = {
      {times(50, e), times(36, e), {times(50, e)}},
      {times(30, euro), times(24, euro), {times(30, euro)}},
      {std::string("x") + times(20, smile), std::string("x") + times(18, smile), {std::string("x") + times(20, smile)}},
      {std::string("xx") + times(20, smile), std::string("xx") + times(17, smile), {std::string("xx") + times(20, smile)}},
      {times(70, smile), times(18, smile), {times(62, smile), times(8, smile)}},
      {times(100, "\x82"), times(73, "\x82"), {times(100, "\x82")}},
      {std::string(72, 'a') + "\xC3" + "bbbb", std::string(72, 'a') + "\xC3", {std::string(72, 'a') + "\xC3" + "bbbb"}},
      {std::string(72, 'a') + "\xE2\x82", std::string(72, 'a') + "\xE2", {std::string(72, 'a') + "\xE2\x82"}},
  };
  for (const auto& c : cases) {
    const auto lines = descriptionLines(c.word);
    EXPECT_EQ(lines.desc, c.desc) << c.word;
    EXPECT_EQ(lines.ldesc, c.ldesc) << c.word;
  }
}

TEST(DescriptionLinesTest, LdescLinesAreFilledUpToTheirLimit) {
  // 41 words of 5 letters take 41 * 6 - 1 = 245 bytes; "Ldesc " + 248 + CR LF = 256.
  const std::string text = words(100, 5);
  const auto lines = descriptionLines(text);
  ASSERT_EQ(lines.ldesc.size(), 3u);
  EXPECT_EQ(lines.ldesc[0].size(), 245u);
  EXPECT_EQ(lines.ldesc[0] + ' ' + lines.ldesc[1] + ' ' + lines.ldesc[2], text);
  const std::string exact = std::string(244, 'x') + " yyy";
  EXPECT_EQ(descriptionLines(exact + " z").ldesc, (Lines{exact, "z"}));
}

TEST(DescriptionLinesTest, NoLineEverTooLongOrWithBlanksAtItsEnds) {
  for (int length = 1; length <= 260; length += 7) {
    for (int count : {1, 2, 5, 30, 90}) {
      const auto lines = descriptionLines(words(count, length));
      EXPECT_LE(lines.desc.size(), 73u);
      EXPECT_FALSE(lines.desc.empty());
      EXPECT_NE(lines.desc.front(), ' ');
      EXPECT_NE(lines.desc.back(), ' ');
      for (const auto& line : lines.ldesc) {
        EXPECT_LE(line.size(), 248u);
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
      }
    }
  }
}

}  // namespace
}  // namespace quild::fileecho
