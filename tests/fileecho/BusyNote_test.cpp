/*
 * Checks the note inside a busy flag in both directions: what busyNoteText writes must parse back
 * to the same process number, host and start time, and parseBusyNote must refuse anything that
 * strays from that one form.
 */
#include "fileecho/BusyNote.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(BusyNoteTest, WhoHoldsTheFlagInOneShortLine) {
  const BusyNote note{1234, "bbs.example.org", 81234567};
  EXPECT_EQ(busyNoteText(note), "1234 quild-hatch bbs.example.org 81234567\n");
  const auto read = parseBusyNote(busyNoteText(note));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->processId, 1234);
  EXPECT_EQ(read->host, "bbs.example.org");
  EXPECT_EQ(read->started, 81234567u);
  // A long host is cut, and the note still reads back as that host.
  const std::string longHost(80, 'h');
  // The start time is the largest 64-bit unsigned number, twenty digits, so the limit also holds
  // for that field at its longest.
  const std::string text = busyNoteText({4194304, longHost, 18446744073709551615u});
  EXPECT_LT(text.size(), 70u);
  EXPECT_EQ(parseBusyNote(text)->host, noteHost(longHost));
  EXPECT_EQ(noteHost("a b\tc"), "a_b_c") << "one word, whatever the host says";
}

// A note lacking only its line end is refused too, so one cut short does not count.
TEST(BusyNoteTest, AnythingElseIsNoNoteOfOurs) {
  for (const char* bytes :
       {"", "4242 binkd\n", "4242\n", "1234 quild-hatch host 5", "1234 quild-hatch host\n",
        "1234 quild-hatch  host 5\n", "x quild-hatch host 5\n", "0 quild-hatch host 5\n", "-1 quild-hatch host 5\n",
        "1234 quild-hatch host 5x\n", "1234 quild-hatch host 5 6\n", "1234 other host 5\n", "1234 quild-hatch\n"}) {
    EXPECT_FALSE(parseBusyNote(bytes)) << bytes;
  }
}

}  // namespace
}  // namespace quild::fileecho
