/*
 * Checks the two steps of keeping a file listing: listingLine makes one line from a name and a
 * description, and updatedListing works it into the listing's bytes. The update is either bytes to
 * append or, with whole set, the complete new content, and a caller has to tell the two apart.
 */
#include "fileecho/ListingLine.h"

#include <gtest/gtest.h>

#include <string>

namespace quild::fileecho {
namespace {

TEST(ListingLineTest, TheNameBlanksToTheFifteenthColumnAndTheDescription) {
  // The name takes 8 columns, so six blanks bring the description to column 15; a name of 12
  // letters gets two.
  EXPECT_EQ(listingLine("GAME.ZIP", "A fine game"), "GAME.ZIP      A fine game\r\n");
  EXPECT_EQ(listingLine("ABCDEFGH.ZIP", "Longest name"), "ABCDEFGH.ZIP  Longest name\r\n");
  EXPECT_EQ(listingLine("A", "x"), "A             x\r\n");
  // Each run of blanks, tabs and line ends becomes one blank, and those at either end are dropped.
  EXPECT_EQ(listingLine("game.zip", "  Two\tblanks  and\r\na line end "), "game.zip      Two blanks and a line end\r\n")
      << "no control character can break the line";
  // Without a description the line ends right after the name, with no blanks behind it.
  EXPECT_EQ(listingLine("GAME.ZIP", ""), "GAME.ZIP\r\n");
  EXPECT_EQ(listingLine("GAME.ZIP", " \t "), "GAME.ZIP\r\n");
  EXPECT_EQ(listingLine("GAME.ZIP", "50% off, <all> | none"), "GAME.ZIP      50% off, <all> | none\r\n")
      << "the description as given";
}

TEST(ListingLineTest, ANewNameIsAppendedAfterTheLastLineEnd) {
  const std::string line = "NEW.ZIP       New\r\n";
  const struct {
    const char* what;
    std::string listing;
    // Begins with whatever the last line lacks of its end: CR LF after plain text, but only LF
    // after a lone CR.
    std::string appended;
  } cases[] = {
      {"an empty listing", "", line},
      {"lines ended by CR LF", "OLD.ZIP       Old\r\n", line},
      {"lines ended by LF", "OLD.ZIP Old\n", line},
      {"a last line without its end", "OLD.ZIP Old", "\r\n" + line},
      {"a last line ended by a CR alone", "OLD.ZIP Old\r", "\n" + line},
      {"a longer name that begins with the new one", "NEW.ZIPX Other\r\nNEW.ZI Other\r\n", line},
      {"the name later in a line", "OLD.ZIP replaced by NEW.ZIP\r\n", line},
      {"the name after blanks, as a continuation line has it", "  NEW.ZIP  was here\r\n", line},
  };
  for (const auto& c : cases) {
    const ListingUpdate update = updatedListing(c.listing, "NEW.ZIP", line);
    // The old bytes stay as they are, so only the addition is returned.
    EXPECT_FALSE(update.whole) << c.what;
    EXPECT_EQ(update.bytes, c.appended) << c.what;
  }
}

TEST(ListingLineTest, TheLineForTheSameNameIsReplacedAndEverythingElseKept) {
  const std::string line = "GAME.ZIP      Version two\r\n";
  const struct {
    const char* what;
    std::string listing;
    // The whole listing afterwards. The name matches at the start of a line in any letter case, up
    // to a blank, a tab or the line end. The new line brings its own CR LF whatever ended the old
    // one, while the other lines keep their ends.
    std::string after;
  } cases[] = {
      {"in the middle", "A.ZIP  a\r\nGAME.ZIP  Version one\r\nB.ZIP  b\r\n", "A.ZIP  a\r\n" + line + "B.ZIP  b\r\n"},
      {"in another letter case, followed by a tab", "game.zip\tVersion one\r\nB.ZIP  b\n", line + "B.ZIP  b\n"},
      {"alone on its line, ended by LF", "A.ZIP a\nGAME.ZIP\nB.ZIP b", "A.ZIP a\n" + line + "B.ZIP b"},
      {"the last line, without its end", "A.ZIP a\r\nGAME.ZIP one", "A.ZIP a\r\n" + line},
      {"in lines ended by CR alone", "A.ZIP a\rGAME.ZIP one\rB.ZIP b\r", "A.ZIP a\r" + line + "B.ZIP b\r"},
      {"twice: the first replaced, the second dropped", "GAME.ZIP one\r\nA.ZIP a\r\nGAME.ZIP two\r\nB.ZIP b\r\n",
       line + "A.ZIP a\r\nB.ZIP b\r\n"},
      {"other programs' bytes, blank lines and control codes",
       "\x01junk\x7f\r\n\r\nGAME.ZIP old\r\n  comment\r\n\xC3\xA9t\xC3\xA9\r\n",
       "\x01junk\x7f\r\n\r\n" + line + "  comment\r\n\xC3\xA9t\xC3\xA9\r\n"},
  };
  for (const auto& c : cases) {
    const ListingUpdate update = updatedListing(c.listing, "GAME.ZIP", line);
    EXPECT_TRUE(update.whole) << c.what;
    EXPECT_EQ(update.bytes, c.after) << c.what;
  }
}

// DOS programs stop reading at the end mark: a line after it would not be
// seen, and a line that only follows it is not the listing's.
TEST(ListingLineTest, NothingAfterDosEndMarkCountsAndANewLineGoesBeforeIt) {
  const std::string line = "GAME.ZIP      New\r\n";
  // The mark is the byte 1A. The new line has to go before it, so appending will not do and the
  // whole content comes back.
  ListingUpdate update = updatedListing("A.ZIP a\r\n\x1A", "GAME.ZIP", line);
  EXPECT_TRUE(update.whole);
  EXPECT_EQ(update.bytes, "A.ZIP a\r\n" + line + "\x1A");
  // The unended line before the mark is ended first. The GAME.ZIP after the mark is not taken for
  // the old entry, and its bytes are kept.
  update = updatedListing("A.ZIP a\x1AGAME.ZIP old\r\n", "GAME.ZIP", line);
  EXPECT_TRUE(update.whole);
  EXPECT_EQ(update.bytes, "A.ZIP a\r\n" + line + "\x1AGAME.ZIP old\r\n");
  // An entry before the mark is replaced as usual, and both marks stay.
  update = updatedListing("GAME.ZIP old\r\n\x1A\x1A", "GAME.ZIP", line);
  EXPECT_TRUE(update.whole);
  EXPECT_EQ(update.bytes, line + "\x1A\x1A");
}

}  // namespace
}  // namespace quild::fileecho
