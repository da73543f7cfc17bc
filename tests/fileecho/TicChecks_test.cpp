/*
 * Checks the rules a TIC must meet after it has been read: required keywords present and filled, a
 * plain 8.3 file name, and no sign that the file has already passed through this system. Each test
 * changes a valid list of lines, and checked() sends the result through readReceivedTic and then
 * checkReceivedTic. The reason that comes back is compared in full, with "" for a pass.
 */
#include "fileecho/TicChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::fileecho {
namespace {

// The system the checks are made for. Both the loop cases and the second Seenby line of kSent
// depend on it.
constexpr FtnAddress kSelf{2, 250, 2, 0};

// What 2:250/1 sends this system, 2:250/2.
const std::vector<std::string> kSent = {
    "Area TESTFILE",        "Origin 2:250/1", "From 2:250/1",
    "File TEST.TXT",        "Size 9",         "Desc CRC test vector",
    "Created by hatch 1.0", "Crc CBF43926",   "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC",
    "Seenby 2:250/1",       "Seenby 2:250/2", "Pw SECRET",
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The check's reason for the TIC of `lines`, "" when it passes.
std::string checked(const std::vector<std::string>& lines) {
  auto read = readReceivedTic(joined(lines));
  // A TIC that the reader already refuses gets a prefix, so a case that fails too early cannot
  // pass for one refused by the check.
  if (const auto* bad = std::get_if<BadTic>(&read)) return "not read: " + bad->reason;
  const auto fault = checkReceivedTic(std::get<ReceivedTic>(read), kSelf);
  return fault ? fault->reason : "";
}

// Works on its own copy, so kSent stays intact and calls can be nested to change two lines. `at`
// must be a valid index, as it is not checked.
std::vector<std::string> with(std::vector<std::string> lines, std::size_t at, const std::string& line) {
  lines[at] = line;
  return lines;
}

TEST(TicChecksTest, ATicWithEveryRequiredKeywordPasses) {
  EXPECT_EQ(checked(kSent), "");
  // Size, Desc and the rest are optional.
  EXPECT_EQ(checked({"Area A", "File A", "Crc 00000000", "Origin 1:1/1", "From 1:1/1", "Created x", "Path 1:1/1",
                     "Seenby 1:1/1", "Pw P"}),
            "");
}

TEST(TicChecksTest, EachRequiredKeywordMissingOrEmptyInTurn) {
  // `line` is the index in kSent, so moving a line there means changing it here. Seenby is left
  // out of the table because it appears twice.
  const struct {
    std::size_t line;
    const char* keyword;
  } required[] = {{0, "Area"}, {3, "File"},    {7, "Crc"},  {1, "Origin"},
                  {2, "From"}, {6, "Created"}, {8, "Path"}, {11, "Pw"}};
  for (const auto& r : required) {
    std::vector<std::string> without = kSent;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(r.line));
    EXPECT_EQ(checked(without), std::string("no ") + r.keyword + " line");
    // The keyword alone replaces its line, which the reader accepts and marks as blank. The check
    // must tell this from a line that is not there.
    EXPECT_EQ(checked(with(kSent, r.line, r.keyword)), std::string("the ") + r.keyword + " line is empty");
  }
  std::vector<std::string> noSeenby(kSent.begin(), kSent.begin() + 9);
  noSeenby.push_back("Pw SECRET");
  EXPECT_EQ(checked(noSeenby), "no Seenby line");
  // Both must be blank, or the other would still fill the list. The reason spells the keyword its
  // own way, not as the line does.
  EXPECT_EQ(checked(with(with(kSent, 9, "Seenby"), 10, "seenby ")), "the Seenby line is empty");
  // The first one missing, in the order FSC-0087 lists them, is named.
  EXPECT_EQ(checked({"Pw P", "Origin 1:1/1"}), "no Area line");
}

TEST(TicChecksTest, FileMustBeAPlain83Name) {
  // Lower case, a name without an extension, the full 8 and 3 characters, and bytes above 0x7F are
  // all accepted.
  for (const char* name : {"game.zip", "README", "A.B", "12345678.123", "\x8E\x99.ZIP"}) {
    EXPECT_EQ(checked(with(kSent, 3, std::string("File ") + name)), "") << name;
  }
  // Among the refused are names with a path, a drive, a wildcard, a blank, a second dot or an
  // empty part on either side of the dot.
  const struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"LONGNAME9.ZIP", "File \"LONGNAME9.ZIP\" is not a plain 8.3 name"},
      {"GAME.ZIPX", "File \"GAME.ZIPX\" is not a plain 8.3 name"},
      {"A.B.C", "File \"A.B.C\" is not a plain 8.3 name"},
      {".PROFILE", "File \".PROFILE\" is not a plain 8.3 name"},
      {"GAME.", "File \"GAME.\" is not a plain 8.3 name"},
      {"GA ME.ZIP", "File \"GA ME.ZIP\" is not a plain 8.3 name"},
      {"../X.ZIP", "File \"../X.ZIP\" is not a plain 8.3 name"},
      {"DL/X.ZIP", "File \"DL/X.ZIP\" is not a plain 8.3 name"},
      {"C:X.ZIP", "File \"C:X.ZIP\" is not a plain 8.3 name"},
      {"X\\Y.ZIP", "File \"X\\Y.ZIP\" is not a plain 8.3 name"},
      {"GAME?.ZIP", "File \"GAME?.ZIP\" is not a plain 8.3 name"},
      {"*.*", "File \"*.*\" is not a plain 8.3 name"},
      {"A+B.ZIP", "File \"A+B.ZIP\" is not a plain 8.3 name"},
  };
  for (const auto& r : refused) EXPECT_EQ(checked(with(kSent, 3, std::string("File ") + r.name)), r.reason) << r.name;
}

TEST(TicChecksTest, ThisSystemInPathIsALoopButInSeenbyItIsNot) {
  const std::string loop = "Path names this system, 2:250/2: a loop";
  std::vector<std::string> twice = kSent;
  // Goes in right after the existing Path line, so the loop is found in a later Path and not only
  // in the first.
  twice.insert(twice.begin() + 9, "Path 2:250/2 1766526700");
  EXPECT_EQ(checked(twice), loop);
  // The comparison uses the numbers alone: a domain on either side makes no difference, .0 is the
  // node itself, and no time is needed.
  EXPECT_EQ(checked(with(kSent, 8, "Path 2:250/2.0@fidonet 1766526600")), loop);
  EXPECT_EQ(checked(with(kSent, 8, "Path fidonet#2:250/2")), loop);
  // Its points and other nodes are other systems.
  EXPECT_EQ(checked(with(kSent, 8, "Path 2:250/2.1 1766526600")), "");
  EXPECT_EQ(checked(with(kSent, 8, "Path 1:250/2 1766526600")), "");
  EXPECT_EQ(checked(kSent), "");  // 2:250/2 in Seenby
}

}  // namespace
}  // namespace quild::fileecho
