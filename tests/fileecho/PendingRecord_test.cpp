/*
 * Checks the text form of a pending record, its strict parser and the names of its files. One
 * sample record and its exact text serve the tests: the text is compared with what the writer
 * gives, read back, and then damaged in one place at a time to see the parser refuse it.
 */
#include "fileecho/PendingRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace quild::fileecho {
namespace {

// Must stay in step with kText below. The point address and the blank in the data path are there
// to show that both survive the trip.
const PendingRecord kRecord{{2, 250, 3, 1},
                            Flavour::Hold,
                            "NEWFILES",
                            "GAME.ZIP",
                            "/srv/my bbs/DL/GAME.ZIP",
                            "/var/spool/ftn/outb/QH4B0E89.TIC"};
const std::string kText =
    "Link 2:250/3.1\nFlavour hold\nArea NEWFILES\nFile GAME.ZIP\nData /srv/my bbs/DL/GAME.ZIP\n"
    "Tic /var/spool/ftn/outb/QH4B0E89.TIC\n";

TEST(PendingRecordTest, ItsBytesAndBackAgain) {
  EXPECT_EQ(pendingRecordText(kRecord), kText);
  const auto record = parsePendingRecord(kText);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->link, kRecord.link);
  EXPECT_EQ(record->flavour, Flavour::Hold);
  EXPECT_EQ(record->area, "NEWFILES");
  EXPECT_EQ(record->fileName, "GAME.ZIP");
  EXPECT_EQ(record->dataPath, "/srv/my bbs/DL/GAME.ZIP");
  EXPECT_EQ(record->ticPath, "/var/spool/ftn/outb/QH4B0E89.TIC");
  // Hold is covered by the sample itself; the other four flavours are written and read back here.
  for (const Flavour flavour : {Flavour::Normal, Flavour::Crash, Flavour::Direct, Flavour::Immediate}) {
    PendingRecord other = kRecord;
    other.flavour = flavour;
    EXPECT_EQ(parsePendingRecord(pendingRecordText(other))->flavour, flavour);
  }
}

// A record is the program's own file in a folder that others may write
// into: anything but exactly its form is no record, and is never queued.
TEST(PendingRecordTest, AnythingElseIsNoRecord) {
  // Swaps the first match of `from` in the sample text. `from` must occur in it: otherwise find
  // gives npos and replace throws std::out_of_range.
  const auto with = [](std::string_view from, std::string_view to) {
    std::string text = kText;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case breaks one rule: six lines in fixed order, each a keyword, one blank, a value and
  // LF. "cut short" lacks just the last LF. The control code in the TIC path is written in octal
  // because a hex escape would take the following "a" as another digit.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", kText.substr(0, kText.size() - 1)},
      {"a line missing", with("File GAME.ZIP\n", "")},
      {"a line more", kText + "Pw SECRET\n"},
      {"lines in another order", with("Area NEWFILES\nFile GAME.ZIP\n", "File GAME.ZIP\nArea NEWFILES\n")},
      {"CR LF", with("Link 2:250/3.1\n", "Link 2:250/3.1\r\n")},
      {"a keyword in another case", with("Link ", "LINK ")},
      {"two blanks", with("Link ", "Link  ")},
      {"an empty value", with("Area NEWFILES", "Area ")},
      {"no address", with("2:250/3.1", "2:250")},
      {"an address written otherwise", with("2:250/3.1", "2:250/03.1")},
      {"no flavour", with("hold", "later")},
      {"a flavour in capitals", with("hold", "Hold")},
      {"a tag of two words", with("NEWFILES", "NEW FILES")},
      {"a tag with a control code", with("NEWFILES", "NEW\tFILES")},
      {"no plain file name", with("File GAME.ZIP", "File ../GAME.ZIP")},
      {"a relative data path", with("Data /srv", "Data srv")},
      {"a TIC path with a control code", with("Tic /var", "Tic /v\033ar")},
  };
  for (const auto& c : cases) EXPECT_FALSE(parsePendingRecord(c.text)) << c.what;
}

TEST(PendingRecordTest, TheRecordIsNamedAfterItsTic) {
  EXPECT_EQ(pendingRecordEntry("QH4B0E89"), "QH4B0E89.PND");
  // A valid name is QH, six upper-case hex digits and .PND. The refused ones below differ in
  // letter case, extension, digit count, a digit beyond F, prefix, or have nothing before the dot.
  for (const char* name : {"QH4B0E89.PND", "QH000000.PND", "QHFFFFFF.PND"}) EXPECT_TRUE(isPendingRecordName(name));
  for (const char* name : {"qh4b0e89.pnd", "QH4B0E89.TIC", "QH4B0E8.PND", "QH4B0E8G.PND", "XX4B0E89.PND", ".PND"}) {
    EXPECT_FALSE(isPendingRecordName(name)) << name;
  }
}

}  // namespace
}  // namespace quild::fileecho
