/*
 * Checks splitting text into words and joining words with single blanks; runs of separators yield
 * no empty words.
 */
#include "fileecho/Words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::fileecho {
namespace {

TEST(HatchWordsTest, BlanksAndControlCharactersSeparate) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(splitWords(""), Words{});
  EXPECT_EQ(splitWords(" \t\r\n"), Words{});
  EXPECT_EQ(splitWords("AREA  NEWFILES\t2:250/2\r"), (Words{"AREA", "NEWFILES", "2:250/2"}));
  // The length 7 keeps the NUL inside the view, where a plain literal would end. The literal is in
  // pieces because \x1b would otherwise take the c after it as another hex digit.
  EXPECT_EQ(splitWords(std::string_view("a\0b\x1b"
                                        "c\x7f"
                                        "d",
                                        7)),
            (Words{"a", "b", "c", "d"}));
  EXPECT_EQ(splitWords("caf\xc3\xa9 \x81\xff"), (Words{"caf\xc3\xa9", "\x81\xff"})) << "other bytes are text";
}

TEST(HatchWordsTest, JoinedWithSingleBlanks) {
  const std::vector<std::string_view> words{"New", "files", "here"};
  EXPECT_EQ(joinWords(words), "New files here");
  EXPECT_EQ(joinWords({}), "");
}

}  // namespace
}  // namespace quild::fileecho
