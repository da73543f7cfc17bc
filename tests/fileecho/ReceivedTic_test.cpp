/*
 * Checks the reader that turns the bytes of a received TIC into values, or into a reason why it is
 * bad. Most tests build the bytes with joined(), then go through good() for input that must be
 * read or reason() for input that must be refused. The result holds both parsed fields and the
 * lines themselves, so tests compare the two and write the lines back to read them again. kExample
 * is the shared input, and some tests rely on the position of its lines.
 */
#include "fileecho/ReceivedTic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace quild::fileecho {
namespace {

using namespace std::string_literals;

// The TIC that 2:250/1 sends 2:250/2 for TEST.TXT ("123456789"), without its line ends.
const std::vector<std::string> kExample = {
    "Area TESTFILE",
    "Origin 2:250/1",
    "From 2:250/1",
    "File TEST.TXT",
    "Size 9",
    "Date 1766526600",
    "Desc CRC test vector",
    "Ldesc The nine ASCII digits 1 to 9,",
    "Ldesc used to check CRC-32 code.",
    "Created by hatch 1.0",
    "Crc CBF43926",
    "Path 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC",
    "Seenby 2:250/1",
    "Seenby 2:250/2",
    "Pw SECRET",
};

// The end is added after the last line too, so a case without a final line end has to cut it off
// again.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Reads bytes that should be accepted. A refusal is reported with ADD_FAILURE and an empty TIC is
// returned, since gtest's ASSERT macros cannot be used in a function that returns a value. The
// test then goes on, and its later mismatches follow from that first failure.
ReceivedTic good(const std::string& bytes) {
  auto read = readReceivedTic(bytes);
  if (const auto* bad = std::get_if<BadTic>(&read)) {
    ADD_FAILURE() << "bad TIC: " << bad->reason << "\n" << bytes;
    return {};
  }
  return std::get<ReceivedTic>(std::move(read));
}

// Gives the reason for a refusal. Accepted input yields a text that equals no expected reason, so
// a comparison fails and shows what happened.
std::string reason(const std::string& bytes) {
  const auto read = readReceivedTic(bytes);
  if (const auto* bad = std::get_if<BadTic>(&read)) return bad->reason;
  return "(accepted)";
}

// Path lines as "address[@domain] time [rest]", "-" for no time.
std::vector<std::string> shown(const std::vector<PathLine>& path) {
  // Path lines are turned into text so that a mismatch prints readably. The domain appears only
  // when there is one, and the brackets make an empty rest visible as [].
  std::vector<std::string> lines;
  for (const auto& line : path) {
    std::string text = formatFtnAddress(line.address.address);
    if (!line.address.domain.empty()) text += '@' + line.address.domain;
    text += ' ' + (line.time ? std::to_string(*line.time) : "-") + " [" + line.rest + ']';
    lines.push_back(text);
  }
  return lines;
}

// The lines the reader keeps, written back with CR LF.
std::string keptText(const ReceivedTic& tic) {
  // Reading this text again must give an equal TIC. Several tests use that to show that the kept
  // lines carry all that the fields do.
  std::string text;
  for (const auto& line : tic.lines) text += line.text + "\r\n";
  return text;
}

TEST(ReceivedTicTest, EveryValueOfTheExample) {
  const ReceivedTic tic = good(joined(kExample));
  EXPECT_EQ(tic.area, "TESTFILE");
  // Keywords that the example lacks must leave their field without a value, which differs from an
  // empty one.
  EXPECT_FALSE(tic.areaDescription);
  EXPECT_EQ(tic.origin, (TicAddress{{2, 250, 1, 0}, ""}));
  EXPECT_EQ(tic.from, (TicAddress{{2, 250, 1, 0}, ""}));
  EXPECT_FALSE(tic.to);
  EXPECT_EQ(tic.file, "TEST.TXT");
  EXPECT_FALSE(tic.longName);
  EXPECT_EQ(tic.size, 9u);
  EXPECT_EQ(tic.date, 1766526600);
  EXPECT_EQ(tic.desc, (std::vector<std::string>{"CRC test vector"}));
  // Each Ldesc line stays an element of its own; they are not joined into one text.
  EXPECT_EQ(tic.ldesc, (std::vector<std::string>{"The nine ASCII digits 1 to 9,", "used to check CRC-32 code."}));
  EXPECT_EQ(tic.created, "by hatch 1.0");
  EXPECT_FALSE(tic.magic);
  EXPECT_FALSE(tic.replaces);
  EXPECT_EQ(tic.crc, 0xCBF43926u);
  EXPECT_EQ(shown(tic.path), (std::vector<std::string>{"2:250/1 1766526600 [Tue Dec 23 21:50:00 2025 UTC]"}));
  EXPECT_EQ(tic.seenby, (std::vector<TicAddress>{{{2, 250, 1, 0}, ""}, {{2, 250, 2, 0}, ""}}));
  EXPECT_EQ(tic.password, "SECRET");
  // The loop below indexes both lists, so unequal sizes must end the test here.
  ASSERT_EQ(tic.lines.size(), kExample.size());
  for (std::size_t i = 0; i < kExample.size(); ++i) EXPECT_EQ(tic.lines[i].text, kExample[i]);
  EXPECT_EQ(tic.lines[0].keyword, TicKeyword::Area);
  // Index 11 is the Path line of kExample. Adding or moving a line before it means changing this
  // number.
  EXPECT_EQ(tic.lines[11].keyword, TicKeyword::Path);
  EXPECT_EQ(tic.lines[11].value, "2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC");
}

TEST(ReceivedTicTest, TheKeywordsOfOneValueAndTheirFields) {
  // Areadesc may hold escape codes and bytes above 0x7F, and they come through unchanged, whereas
  // a control code in File or Magic makes the TIC bad. Size has leading zeros and is still
  // decimal: 4294967296 is 2^32, one more than 32 bits can hold.
  const ReceivedTic tic = good(joined({
      "Area GAMES",
      "Areadesc Games \x8E\xE1 and \x1B[1mbold\x1B[0m",
      "To 2:250/2",
      "Lfile Game of the year.zip",
      "Magic GAME",
      "Replaces GAME*.ZIP",
      "Crc 0000abcd",
      "Size 000004294967296",
  }));
  EXPECT_EQ(tic.areaDescription, "Games \x8E\xE1 and \x1B[1mbold\x1B[0m");
  EXPECT_EQ(tic.to, (TicAddress{{2, 250, 2, 0}, ""}));
  EXPECT_EQ(tic.longName, "Game of the year.zip");
  EXPECT_EQ(tic.magic, "GAME");
  EXPECT_EQ(tic.replaces, "GAME*.ZIP");
  EXPECT_EQ(tic.crc, 0x0000ABCDu);
  EXPECT_EQ(tic.size, 4294967296u);
  // Fullname is another keyword for the long name and fills the same field as Lfile.
  EXPECT_EQ(good("Fullname Game of the year.zip\r\n").longName, "Game of the year.zip");
  // This is 2^63 - 1, the largest size accepted. One byte more is refused in
  // BadValuesSayWhichLineAndWhy.
  EXPECT_EQ(good("Size 9223372036854775807\r\n").size, 9223372036854775807u);
}

// Shapes real senders write, each read as the example is.
TEST(ReceivedTicTest, LineEndsLetterCaseAndBlanksOfRealSenders) {
  // Six variants of the example, built line by line. Keyword and value are split at the first
  // blank, which every line of kExample has, so only the keyword's case or the blanks around the
  // parts change and the value stays as it was.
  std::vector<std::string> lower, upper, mixed, tabs, trailing, indented;
  for (const auto& line : kExample) {
    const auto blank = line.find(' ');
    std::string keyword = line.substr(0, blank);
    const std::string value = line.substr(blank + 1);
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // values other than EOF.
    for (auto& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower.push_back(keyword + ' ' + value);
    for (auto& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper.push_back(keyword + ' ' + value);
    // Starts from the upper-case form, so Area becomes AREa.
    keyword[keyword.size() - 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(keyword.back())));
    mixed.push_back(keyword + ' ' + value);
    tabs.push_back(line.substr(0, blank) + " \t  " + value);
    trailing.push_back(line + " \t ");
    indented.push_back("  " + line);
  }
  const ReceivedTic example = good(joined(kExample));
  // sameLines tells whether the kept text must equal the example's too. Line ends, empty lines, a
  // byte-order mark, a DOS end mark and leading blanks leave no trace in it. Keyword case, the
  // blanks after a keyword and those at the end of a line do stay in the text, so for those shapes
  // only keyword and value can match.
  const struct {
    const char* shape;
    std::string bytes;
    bool sameLines;  // the lines too, not only the values
  } cases[] = {
      {"LF only", joined(kExample, "\n"), true},
      {"lone CR", joined(kExample, "\r"), true},
      {"no end after the last line", joined(kExample).substr(0, joined(kExample).size() - 2), true},
      {"ends mixed", "Area TESTFILE\nOrigin 2:250/1\rFrom 2:250/1\r\n" + joined({kExample.begin() + 3, kExample.end()}),
       true},
      {"empty lines between",
       "\r\n" + joined({kExample.begin(), kExample.begin() + 7}, "\r\n\r\n") + " \t\n\r" +
           joined({kExample.begin() + 7, kExample.end()}, "\n\r\n"),
       true},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + joined(kExample), true},
      {"byte-order mark after an empty line", "\r\n \xEF\xBB\xBF " + joined(kExample), true},
      {"DOS end-of-file mark", joined(kExample) + "\x1A", true},
      {"lower-case keywords", joined(lower), false},
      {"upper-case keywords", joined(upper), false},
      {"mixed-case keywords", joined(mixed), false},
      {"blanks and tabs after the keyword", joined(tabs), false},
      {"blanks and tabs at the end", joined(trailing), false},
      {"blanks before the keyword", joined(indented), true},
  };
  for (const auto& c : cases) {
    ReceivedTic tic = good(c.bytes);
    // Equality takes in the lines as well as the values, so it can be used directly only where the
    // text is the same.
    if (c.sameLines) {
      EXPECT_EQ(tic, example) << c.shape;
      continue;
    }
    ASSERT_EQ(tic.lines.size(), example.lines.size()) << c.shape;
    for (std::size_t i = 0; i < tic.lines.size(); ++i) {
      EXPECT_EQ(tic.lines[i].keyword, example.lines[i].keyword) << c.shape << ", line " << i + 1;
      EXPECT_EQ(tic.lines[i].value, example.lines[i].value) << c.shape << ", line " << i + 1;
    }
    // The texts are known to differ, and their keywords and values were compared above. Putting in
    // the example's lines lets the comparison below cover all the other fields at once.
    tic.lines = example.lines;
    EXPECT_EQ(tic, example) << c.shape;
  }
}

TEST(ReceivedTicTest, EveryLineKeepsItsPlaceAndOtherKeywordsTheirBytes) {
  // Known and unknown keywords are mixed so that order matters: the two Desc lines and the two
  // Path lines have others between them. App has double blanks and a blank at its end, and X-Note
  // has control codes, to show that unknown lines are not tidied.
  const std::vector<std::string> lines = {
      "Area TESTFILE",
      "App  FileGate  x=1 ",
      "Desc First part",
      "Path 2:250/3 1766520000 Tue Dec 23 20:00:00 2025 UTC",
      "Via 2:250/3 Some Tick 2.0",
      "Path 2:250/1 1766526600",
      "Desc second part",
      "Release 1766600000",
      "Ldesc one",
      "Ldesc two",
      "Ldesc three",
      "ReceiptRequest",
      "X-Note bytes \x01\x7F\xFF kept",
  };
  const ReceivedTic tic = good(joined(lines));
  ASSERT_EQ(tic.lines.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(tic.lines[i].text, lines[i]) << i;
  EXPECT_EQ(tic.lines[1].keyword, TicKeyword::Other);
  // The blanks between keyword and value are not part of the value, but those inside it and at its
  // end are.
  EXPECT_EQ(tic.lines[1].value, "FileGate  x=1 ");
  // An unknown keyword alone on its line does not count as blank; that is kept for known keywords
  // that lack their value.
  EXPECT_FALSE(tic.lines[11].blank());
  EXPECT_EQ(tic.desc, (std::vector<std::string>{"First part", "second part"}));
  EXPECT_EQ(tic.ldesc, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(shown(tic.path),
            (std::vector<std::string>{"2:250/3 1766520000 [Tue Dec 23 20:00:00 2025 UTC]", "2:250/1 1766526600 []"}));
  EXPECT_EQ(good(keptText(tic)), tic);
}

TEST(ReceivedTicTest, APasswordAfterFromIsNeverKept) {
  // A password may follow the address after a blank or a tab, and more words may follow it. Pw
  // holds another word here, so any SECRET in the kept text could come only from the From line.
  for (const std::string line : {"From 2:250/1 SECRET", "FROM\t2:250/1\tSECRET  ", "from 2:250/1 SECRET words"}) {
    const ReceivedTic tic = good(joined({"Area X", line, "Pw OTHER"}));
    EXPECT_EQ(tic.from, (TicAddress{{2, 250, 1, 0}, ""})) << line;
    ASSERT_EQ(tic.lines.size(), 3u);
    // The kept line ends with the address, whose text is 7 characters long: "FROM", a tab and
    // "2:250/1" remain of the second case. Keyword case and separator are left as sent.
    EXPECT_EQ(tic.lines[1].text, line.substr(0, line.find("2:250/1") + 7)) << line;
    EXPECT_EQ(tic.lines[1].value, "2:250/1") << line;
    EXPECT_EQ(keptText(tic).find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(good(keptText(tic)), tic) << line;
  }
}

TEST(ReceivedTicTest, AddressesInEveryFormTheStandardsAllow) {
  // The domain may stand before the address with # or after it with @, and both give the same
  // value. Path holds one address and then a time and free text, while one Seenby line may list
  // several, here three with uneven blanks between them.
  const ReceivedTic tic = good(joined({
      "Origin fidonet#2:250/1.5",
      "From 2:250/1@fidonet",
      "Path 2:250/1.5@fidonet 1766526600",
      "Path fidonet#2:250/1 1766526601 via somewhere",
      "Seenby 2:250/1.5@fidonet",
      "Seenby 2:250/2 2:250/3.1@fidonet  fidonet#2:250/4",
  }));
  EXPECT_EQ(tic.origin, (TicAddress{{2, 250, 1, 5}, "fidonet"}));
  EXPECT_EQ(tic.from, (TicAddress{{2, 250, 1, 0}, "fidonet"}));
  EXPECT_EQ(shown(tic.path), (std::vector<std::string>{"2:250/1.5@fidonet 1766526600 []",
                                                       "2:250/1@fidonet 1766526601 [via somewhere]"}));
  EXPECT_EQ(tic.seenby, (std::vector<TicAddress>{{{2, 250, 1, 5}, "fidonet"},
                                                 {{2, 250, 2, 0}, ""},
                                                 {{2, 250, 3, 1}, "fidonet"},
                                                 {{2, 250, 4, 0}, "fidonet"}}));
}

TEST(ReceivedTicTest, TimesInOtherFormsAreKeptAsText) {
  // 4B0E88C0 is not a decimal number, so no time is taken from it. For Path it becomes the start
  // of the rest; for Date it survives only in the kept line. A Path with an address alone is valid
  // too.
  const ReceivedTic tic = good(joined({"Date 4B0E88C0", "Path 2:250/1 4B0E88C0 Tick", "Path 2:250/2"}));
  EXPECT_FALSE(tic.date);
  EXPECT_EQ(tic.lines[0].text, "Date 4B0E88C0");
  EXPECT_EQ(shown(tic.path), (std::vector<std::string>{"2:250/1 - [4B0E88C0 Tick]", "2:250/2 - []"}));
  // Twenty nines do not fit into 64 bits. For Date this just means no value, while a Size out of
  // range makes the whole TIC bad.
  EXPECT_FALSE(good("Date 99999999999999999999\r\n").date);
}

TEST(ReceivedTicTest, KnownKeywordsWithoutAValueAreNotedAndGiveNone) {
  // The first six are known keywords without a value, Magic with only blanks after it. The empty
  // Area does not clash with the later Area GAMES, because a blank line sets nothing that could be
  // contradicted.
  const ReceivedTic tic = good(joined({"Desc", "Magic  \t", "Area", "Crc", "Path", "Seenby", "Area GAMES", "X-Empty"}));
  ASSERT_EQ(tic.lines.size(), 8u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(tic.lines[i].blank()) << tic.lines[i].text;
  EXPECT_FALSE(tic.lines[6].blank());
  // X-Empty is an unknown keyword, so it is not blank although nothing follows it.
  EXPECT_FALSE(tic.lines[7].blank());
  EXPECT_TRUE(tic.desc.empty());
  EXPECT_FALSE(tic.magic);
  EXPECT_FALSE(tic.crc);
  EXPECT_TRUE(tic.path.empty());
  EXPECT_TRUE(tic.seenby.empty());
  EXPECT_EQ(tic.area, "GAMES");
  EXPECT_EQ(good(keptText(tic)), tic);
}

TEST(ReceivedTicTest, AKeywordOfOneValueMayComeAgainOnlyWithTheSameValue) {
  // Values are compared after reading, not as text: Crc may differ in letter case, 2:250/1.0
  // equals 2:250/1, and the word after the second From address plays no part. Lfile and Fullname
  // count as one keyword. The repeats still stay among the lines, hence eight of them.
  const ReceivedTic tic = good(joined({"Area GAMES", "Lfile Game.zip", "area GAMES", "Fullname Game.zip",
                                       "Crc 0000ABCD", "Crc 0000abcd", "From 2:250/1", "From 2:250/1.0 PW"}));
  EXPECT_EQ(tic.area, "GAMES");
  EXPECT_EQ(tic.longName, "Game.zip");
  EXPECT_EQ(tic.crc, 0xABCDu);
  EXPECT_EQ(tic.lines.size(), 8u);
}

TEST(ReceivedTicTest, TheLongestLineAndTheLargestFileAreRead) {
  // "Ldesc " takes 6 bytes, so the whole line has exactly kLongestTicLine bytes. The line end is
  // not counted, as the line is accepted with CR LF after it.
  const std::string longest = "Ldesc " + std::string(kLongestTicLine - 6, 'x');
  EXPECT_EQ(good(longest + "\r\n").ldesc, (std::vector<std::string>{std::string(kLongestTicLine - 6, 'x')}));
  EXPECT_EQ(reason("Area A\r\n" + longest + "x\r\n"), "line 2 is longer than 1024 bytes");
  // The empty line is counted here though it is not kept, so the number in the reason matches what
  // an editor shows. The last line has no end and is still measured.
  EXPECT_EQ(reason("Area A\n\n" + longest + "x"), "line 3 is longer than 1024 bytes");
  EXPECT_EQ(reason(std::string(5000, 'x')), "line 1 is longer than 1024 bytes");

  std::string largest;
  while (largest.size() + longest.size() + 2 <= kLargestTic) largest += longest + "\r\n";
  // Whole lines of 1026 bytes fit 255 times into 262144, which leaves 514 bytes. Filling them with
  // LF reaches the limit exactly without adding a kept line.
  largest += std::string(kLargestTic - largest.size(), '\n');
  EXPECT_EQ(good(largest).ldesc.size(), kLargestTic / (longest.size() + 2));
  EXPECT_EQ(reason(largest + "\n"), "the file has more than 262144 bytes");
  // Empty lines count towards the size of the file, even when it holds nothing else.
  EXPECT_EQ(reason(std::string(kLargestTic + 1, '\n')), "the file has more than 262144 bytes");
}

TEST(ReceivedTicTest, BadValuesSayWhichLineAndWhy) {
  // Literals with a NUL need the s suffix, since a std::string made from a plain literal would end
  // at the NUL. A quoted value is cut short with dots when long and shows a control code as "?".
  // For From only the first word is quoted, as a password may follow it, and neither Pw reason
  // quotes the value.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"Area A\r\nFile GAME\0.ZIP\r\n"s, "line 2: a control code in the File value"},
      {"File GAME.ZIP\x1B\r\n", "line 1: a control code in the File value"},
      {"Lfile a\x7F.zip\r\n", "line 1: a control code in the Lfile value"},
      {"Fullname a\tb.zip\r\n", "line 1: a control code in the Fullname value"},
      {"Magic G\x01\r\n", "line 1: a control code in the Magic value"},
      {"Replaces OLD\x00.ZIP\r\n"s, "line 1: a control code in the Replaces value"},
      {"Pw SEC\x08RET\r\n", "line 1: a control code in the Pw value"},
      {"Area GA\x01MES\r\n", "line 1: a control code in the Area tag"},
      {"Area GA\tMES\r\n", "line 1: a control code in the Area tag"},
      {"Area MY GAMES\r\n", "line 1: the Area tag \"MY GAMES\" holds a blank"},
      {"Crc CBF4392\r\n", "line 1: Crc \"CBF4392\" is not 8 hex digits"},
      {"Crc CBF439260\r\n", "line 1: Crc \"CBF439260\" is not 8 hex digits"},
      {"Crc CBF4392G\r\n", "line 1: Crc \"CBF4392G\" is not 8 hex digits"},
      {"Crc 0xCBF439\r\n", "line 1: Crc \"0xCBF439\" is not 8 hex digits"},
      {"Crc CBF4 3926\r\n", "line 1: Crc \"CBF4 3926\" is not 8 hex digits"},
      {"Size 12a\r\n", "line 1: Size \"12a\" is not a number of bytes"},
      {"Size -1\r\n", "line 1: Size \"-1\" is not a number of bytes"},
      {"Size +9\r\n", "line 1: Size \"+9\" is not a number of bytes"},
      {"Size 9 bytes\r\n", "line 1: Size \"9 bytes\" is not a number of bytes"},
      {"Size 9223372036854775808\r\n", "line 1: Size \"9223372036854775808\" is not a number of bytes"},
      {"Origin 2:250\r\n", "line 1: Origin \"2:250\" is not an address"},
      {"To 250/2\r\n", "line 1: To \"250/2\" is not an address"},
      {"From Node one\r\n", "line 1: From \"Node\" is not an address"},
      {"Path Node one 1766526600\r\n", "line 1: Path \"Node one 1766526600\" does not begin with an address"},
      {"Seenby 2:250/1 and 2:250/2\r\n", "line 1: Seenby \"and\" is not an address"},
      {"Seenby 2:250/1,2:250/2\r\n", "line 1: Seenby \"2:250/1,2:250/2\" is not an address"},
      {"Origin " + std::string(100, '9') + "\r\n",
       "line 1: Origin \"9999999999999999999999999999999999999999...\" is not an address"},
      {"Origin 2:250/1\x1B[2J\r\n", "line 1: Origin \"2:250/1?[2J\" is not an address"},
      {"Area GAMES\r\nDesc x\r\nArea FILES\r\n", "line 3: Area again, with another value than in line 1"},
      {"Lfile a.zip\r\nFullname b.zip\r\n", "line 2: Fullname again, with another value than in line 1"},
      {"Crc CBF43926\nCrc CBF43927\n", "line 2: Crc again, with another value than in line 1"},
      {"From 2:250/1\r\nFrom 2:250/1@fidonet\r\n", "line 2: From again, with another value than in line 1"},
      {"Pw A\r\nPw a\r\n", "line 2: Pw again, with another value than in line 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(reason(c.bytes), c.reason) << c.bytes;
}

}  // namespace
}  // namespace quild::fileecho
