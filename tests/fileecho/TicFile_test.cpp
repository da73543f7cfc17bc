/*
 * Checks the text of an outgoing TIC, byte for byte where the whole is compared. testFile() gives
 * a filled Hatch, each test changes the fields it is about, and ticText turns it into lines for
 * one link with that link's password. The expected texts fix the order of the lines, the CR LF
 * ends and which lines are left out.
 */
#include "fileecho/TicFile.h"

#include <gtest/gtest.h>

#include "fileecho/Crc32.h"

namespace quild::fileecho {
namespace {

// TEST.TXT holding "123456789", hatched by 2:250/1 into TESTFILE for 2:250/2.
Hatch testFile() {
  // No area description is set, so the plain case has no Areadesc line. The file's time and the
  // time of hatching are equal here; the next test sets them apart to show that Date takes the
  // first and Path the second.
  Hatch hatch;
  hatch.area = "TESTFILE";
  hatch.origin = {2, 250, 1, 0};
  hatch.fileName = "TEST.TXT";
  hatch.size = 9;
  hatch.modified = 1766526600;
  hatch.description = "CRC test vector";
  hatch.crc = fileecho::crc32("123456789");
  hatch.now = 1766526600;
  hatch.downlinks = {{2, 250, 2, 0}};
  return hatch;
}

TEST(TicFileTest, OneLinkWithItsPassword) {
  EXPECT_EQ(ticText(testFile(), "SECRET", std::nullopt),
            "Area TESTFILE\r\n"
            "Origin 2:250/1\r\n"
            "From 2:250/1\r\n"
            "File TEST.TXT\r\n"
            "Size 9\r\n"
            "Date 1766526600\r\n"
            "Desc CRC test vector\r\n"
            "Created by quild-hatch " QUILD_VERSION
            "\r\n"
            "Crc CBF43926\r\n"
            "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
            "Seenby 2:250/1\r\n"
            "Seenby 2:250/2\r\n"
            "Pw SECRET\r\n");
}

TEST(TicFileTest, AreaDescriptionLongDescriptionEveryDownlinkAndAToLine) {
  // The description is too long for Desc, which is cut after a whole word, while Ldesc repeats the
  // full text. Size is 2^32, the CRC needs leading zeros, and a time of 0 shows the day of the
  // month padded to two places.
  Hatch hatch = testFile();
  hatch.areaDescription = "Test files";
  hatch.origin = {2, 250, 1, 5};
  hatch.fileName = "BIG.ZIP";
  hatch.size = 4294967296;
  hatch.modified = 951782400;
  hatch.description =
      "The nine ASCII digits 1 to 9, used to check CRC-32 code, as every standard for it gives them as its "
      "check value";
  hatch.crc = 0x0000ABCDu;
  hatch.now = 0;
  // Out of order on purpose: Seenby lists the origin first and then the downlinks as given,
  // without sorting. Each TIC names them all, not just the link it goes to.
  hatch.downlinks = {{2, 250, 2, 0}, {3, 100, 1, 7}, {2, 250, 3, 0}};
  EXPECT_EQ(ticText(hatch, "POINTPW", FtnAddress{3, 100, 1, 7}),
            "Area TESTFILE\r\n"
            "Areadesc Test files\r\n"
            "Origin 2:250/1.5\r\n"
            "From 2:250/1.5\r\n"
            "To 3:100/1.7\r\n"
            "File BIG.ZIP\r\n"
            "Size 4294967296\r\n"
            "Date 951782400\r\n"
            "Desc The nine ASCII digits 1 to 9, used to check CRC-32 code, as every\r\n"
            "Ldesc The nine ASCII digits 1 to 9, used to check CRC-32 code, as every standard for it gives them as "
            "its check value\r\n"
            "Created by quild-hatch " QUILD_VERSION
            "\r\n"
            "Crc 0000ABCD\r\n"
            "Path 2:250/1.5 0 Thu Jan  1 00:00:00 1970 UTC\r\n"
            "Seenby 2:250/1.5\r\n"
            "Seenby 2:250/2\r\n"
            "Seenby 3:100/1.7\r\n"
            "Seenby 2:250/3\r\n"
            "Pw POINTPW\r\n");
}

TEST(TicFileTest, NoDescLineForAnEmptyDescription) {
  Hatch hatch = testFile();
  hatch.description = "";
  const std::string text = ticText(hatch, "PW", std::nullopt);
  EXPECT_EQ(text.find("Desc"), std::string::npos) << text;
  // Created must follow Date directly, which also rules out an Ldesc line; the search for "Desc"
  // above would miss one because of its small d.
  EXPECT_NE(text.find("Date 1766526600\r\nCreated by quild-hatch " QUILD_VERSION "\r\n"), std::string::npos) << text;
}

// A Unix time before 1970 says nothing a receiving system can use (and one
// file system's -2147483648 is "no time at all").
TEST(TicFileTest, NoDateLineForATimeBefore1970) {
  // The limit lies between 0, which is written, and -1, which is not. 4102444800 is beyond a
  // signed 32-bit time and must still come out whole.
  const struct {
    std::int64_t modified;
    const char* lines;  // between Size and Desc
  } cases[] = {
      {0, "Date 0\r\n"}, {1, "Date 1\r\n"}, {-1, ""}, {-2147483648LL, ""}, {4102444800LL, "Date 4102444800\r\n"},
  };
  for (const auto& c : cases) {
    Hatch hatch = testFile();
    hatch.modified = c.modified;
    const std::string text = ticText(hatch, "PW", std::nullopt);
    // Searching for the neighbours together with the expected part means that an empty part passes
    // only if Desc comes straight after Size.
    EXPECT_NE(text.find("Size 9\r\n" + std::string(c.lines) + "Desc CRC"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quild::fileecho
