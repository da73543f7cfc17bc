/*
 * Feeds configuration texts to parseConfiguration and checks both ways it can end: a Configuration
 * with the settings, or one error with the file's name, the line and the fault. The helpers read
 * and error each unwrap one of the two, so a test that meets the other one fails with a readable
 * message. A statement's own fault ends the reading at once, while faults that depend on other
 * statements are looked for at the end, where the earliest line wins. The line numbers expected
 * below therefore depend on how many lines stand in front of each case.
 */
#include "fileecho/Configuration.h"

#include <gtest/gtest.h>

#include <string>

namespace quild::fileecho {
namespace {

// Parses a text that should be accepted. A refusal is recorded as a failure and an empty
// Configuration is handed back, so the caller still has a value to check. The name passed here,
// hatch.cfg, is the prefix that the expected warnings carry.
Configuration read(const std::string& text) {
  auto result = parseConfiguration("hatch.cfg", text);
  if (const auto* error = std::get_if<ConfigurationError>(&result)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<Configuration>(std::move(result));
}

// Parses a text that should be refused and hands back the message alone. If the text is accepted
// after all, "(no error)" comes back, which matches no expected message, so the comparison fails
// and shows it. The full path is the name here, so expected messages start with it, followed by
// the line number when a line is at fault.
std::string error(const std::string& text) {
  const auto result = parseConfiguration("/etc/quild/hatch.cfg", text);
  const auto* error = std::get_if<ConfigurationError>(&result);
  return error ? error->message : "(no error)";
}

// The fourth number is the point, and 0 stands for the node itself, so 2:250/2 and 2:250/2.0 both
// read as this value.
constexpr FtnAddress kLink2{2, 250, 2, 0};
constexpr FtnAddress kLink3{2, 250, 3, 0};

TEST(HatchConfigurationTest, EveryStatement) {
  const auto config = read(
      "# quild-hatch for 2:250/1\r\n"
      "ADDRESS 2:250/1\r\n"
      "OUTBOUND /var/spool/ftn/outb\r\n"
      "FILES C:\\DL\r\n"
      "TICS /var/spool/ftn/tic\r\n"
      "\r\n"
      "AREA NEWFILES 2:250/2 2:250/3\r\n"
      "AREADESC NEWFILES New uploads of this board\r\n"
      "AREA Games 3:100/1.7\r\n"
      "; the links\r\n"
      "PASSWORD 2:250/2 SECRET\r\n"
      "PASSWORD 2:250/3 SESAME\r\n"
      "PASSWORD 3:100/1.7 POINTPW\r\n"
      "FLAVOUR 2:250/3 hold\r\n"
      "TOLINE 2:250/3 3:100/1.7\r\n"
      "LISTING FILES.LST\r\n");
  EXPECT_EQ(config.address, (FtnAddress{2, 250, 1, 0}));
  EXPECT_EQ(config.outbound, "/var/spool/ftn/outb");
  EXPECT_EQ(config.files, "C:\\DL");
  EXPECT_EQ(config.tics, "/var/spool/ftn/tic");
  EXPECT_EQ(config.listing, "FILES.LST");
  EXPECT_TRUE(config.warnings.empty());
  ASSERT_EQ(config.areas.size(), 2u);
  EXPECT_EQ(config.areas[0].tag, "NEWFILES");
  EXPECT_EQ(config.areas[0].description, "New uploads of this board");
  EXPECT_EQ(config.areas[0].links, (std::vector<FtnAddress>{kLink2, kLink3}));
  EXPECT_EQ(config.areas[1].tag, "Games");
  EXPECT_EQ(config.areas[1].description, std::nullopt);
  EXPECT_EQ(config.areas[1].links, (std::vector<FtnAddress>{{3, 100, 1, 7}}));
  ASSERT_EQ(config.links.size(), 3u);
  EXPECT_EQ(config.links.at(kLink2).password, "SECRET");
  EXPECT_EQ(config.links.at(kLink2).flavour, Flavour::Normal);
  EXPECT_FALSE(config.links.at(kLink2).toLine);
  EXPECT_EQ(config.links.at(kLink3).password, "SESAME");
  EXPECT_EQ(config.links.at(kLink3).flavour, Flavour::Hold);
  EXPECT_TRUE(config.links.at(kLink3).toLine);
  EXPECT_EQ(config.links.at({3, 100, 1, 7}).flavour, Flavour::Normal);
  EXPECT_TRUE(config.links.at({3, 100, 1, 7}).toLine);
}

TEST(HatchConfigurationTest, DefaultsAnyCaseAnyOrderAndLfLineEnds) {
  const auto config = read(
      "  area newfiles 2:250/2\n"
      "flavour 2:250/2 CRASH\n"
      "password 2:250/2 Secret\n"
      "\tOutBound\t/srv/outb  \n"
      "#ADDRESS 9:9/9\n"
      "address 2:250/1.5");
  EXPECT_EQ(config.address, (FtnAddress{2, 250, 1, 5}));
  EXPECT_EQ(config.outbound, "/srv/outb");
  EXPECT_EQ(config.files, std::nullopt) << "the current folder";
  EXPECT_EQ(config.tics, "/srv/outb");
  EXPECT_EQ(config.listing, "FILES.BBS");
  EXPECT_EQ(config.links.at(kLink2).flavour, Flavour::Crash);
  EXPECT_FALSE(config.links.at(kLink2).toLine);
  // NONE, in any letter case, turns the listing off. Leaving LISTING out is something else and
  // gives FILES.BBS, as above.
  EXPECT_EQ(read("ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nPASSWORD 2:250/2 SECRET\nlisting none\n").listing,
            std::nullopt);
}

// A byte-order mark is what some editors put before the first line; it is
// no part of the first statement's keyword. Anywhere else it is a word.
TEST(HatchConfigurationTest, AUtf8ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string statements = "ADDRESS 2:250/1\r\nOUTBOUND /o\r\nAREA A 2:250/2\r\nPASSWORD 2:250/2 SECRET\r\n";
  EXPECT_EQ(read("\xEF\xBB\xBF" + statements).address, (FtnAddress{2, 250, 1, 0}));
  // Only one mark is skipped, so the second becomes part of the keyword. The literal is split
  // before ADDRESS because a hex escape takes in every hex digit that follows it, and A and D are
  // such digits; the T of TICS below is not, so that literal needs no split.
  EXPECT_EQ(error("\xEF\xBB\xBF\xEF\xBB\xBF" + statements),
            "/etc/quild/hatch.cfg:1: unknown statement \"\xEF\xBB\xBF"
            "ADDRESS\"");
  EXPECT_EQ(error(statements + "\xEF\xBB\xBFTICS /t\n"),
            "/etc/quild/hatch.cfg:5: unknown statement \"\xEF\xBB\xBFTICS\"");
}

// A password shorter than five characters works, but some receiving systems
// refuse it: a warning for each, in the order of the lines.
TEST(HatchConfigurationTest, AShortPasswordIsAWarning) {
  const auto config = read(
      "ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2 2:250/3 2:250/4\n"
      "PASSWORD 2:250/4 abcd\nPASSWORD 2:250/2 abcde\nPASSWORD 2:250/3 X\n");
  EXPECT_EQ(config.warnings,
            (std::vector<std::string>{"hatch.cfg:4: warning: the password for 2:250/4 is shorter than five characters, "
                                      "which receiving systems may refuse",
                                      "hatch.cfg:6: warning: the password for 2:250/3 is shorter than five characters, "
                                      "which receiving systems may refuse"}));
  EXPECT_EQ(config.links.at({2, 250, 3, 0}).password, "X");
}

TEST(HatchConfigurationTest, AreasAreFoundRegardlessOfCase) {
  const auto config = read(
      "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NewFiles 2:250/2\nAREA GAMES 2:250/3\nPASSWORD 2:250/2 SECRET\n"
      "PASSWORD 2:250/3 SESAME\n");
  // Asserted first because the next lines follow the pointer, and area() gives null when no tag
  // matches.
  ASSERT_NE(config.area("newfiles"), nullptr);
  EXPECT_EQ(config.area("NEWFILES")->tag, "NewFiles");
  EXPECT_EQ(config.area("games")->links, (std::vector<FtnAddress>{kLink3}));
  // Tags must match in full: the first seven letters of NEWFILES find nothing, and neither does an
  // empty tag.
  EXPECT_EQ(config.area("NEWFILE"), nullptr);
  EXPECT_EQ(config.area(""), nullptr);
}

TEST(HatchConfigurationTest, AreaDescriptionWordsAreJoinedWithSingleBlanks) {
  const auto config =
      read("ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nareadesc a  New   files \t here\nPASSWORD 2:250/2 SECRET\n");
  EXPECT_EQ(config.areas[0].description, "New files here");
}

TEST(HatchConfigurationTest, MissingRequiredStatements) {
  // A missing statement has no line to name, so the message holds only the file's name. With both
  // missing, ADDRESS is reported first.
  EXPECT_EQ(error(""), "/etc/quild/hatch.cfg: no ADDRESS statement (this system's address)");
  EXPECT_EQ(error("OUTBOUND /o\nAREA A 2:250/2\n"),
            "/etc/quild/hatch.cfg: no ADDRESS statement (this system's address)");
  EXPECT_EQ(error("ADDRESS 2:250/1\r\n"), "/etc/quild/hatch.cfg: no OUTBOUND statement (the outbound folder)");
}

TEST(HatchConfigurationTest, FaultsNameTheLineAndWhatIsWrong) {
  // A case that begins with these three lines has its own first line at 4 and its second at 5; a
  // case without them counts from 1.
  const std::string head = "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NEWFILES 2:250/2 2:250/3\n";  // lines 1 to 3
  // After each case's lines, so that its links have what they need.
  const std::string passwords = "PASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n";
  // Each message starts with the line number, and the file's name is put in front when comparing.
  // For a repeated statement the number is that of the second one. The overlong values are one
  // character past their limits: 81 for a description, 252 for a password, 250 for a tag. As
  // 2:250/2.0 is 2:250/2, naming both lists one link twice.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"ADDRESS 2:250/1\nBOGUS 1\n", "2: unknown statement \"BOGUS\""},
      {"ADDRESS 2:250\n", "1: \"2:250\" is not an address (zone:net/node or zone:net/node.point)"},
      {"ADDRESS 2:250/1@fidonet\n", "1: \"2:250/1@fidonet\" is not an address (zone:net/node or zone:net/node.point)"},
      {head + "AREA GAMES fidonet#2:250/2\n",
       "4: \"fidonet#2:250/2\" is not an address (zone:net/node or zone:net/node.point)"},
      {"ADDRESS\n", "1: ADDRESS takes one address, this system's (such as 2:250/1)"},
      {"ADDRESS 2:250/1 2:250/9\n", "1: ADDRESS takes one address, this system's (such as 2:250/1)"},
      {head + "ADDRESS 2:250/1\n", "4: a second ADDRESS statement (the first is in line 1)"},
      {head + "OUTBOUND /p\n", "4: a second OUTBOUND statement (the first is in line 2)"},
      {head + "FILES /f\r\nfiles /g\r\n", "5: a second FILES statement (the first is in line 4)"},
      {head + "TICS /t\nTICS /t\n", "5: a second TICS statement (the first is in line 4)"},
      {head + "OUTBOUND\n", "4: OUTBOUND takes one folder name"},
      {head + "FILES /my files\n", "4: FILES takes one folder name"},
      {head + "TICS\n", "4: TICS takes one folder name"},
      {head + "AREA GAMES\n", "4: AREA takes an area tag and the addresses of its links"},
      {head + "AREA\n", "4: AREA takes an area tag and the addresses of its links"},
      {head + "AREA GAMES 2:250/2 2:250\n", "4: \"2:250\" is not an address (zone:net/node or zone:net/node.point)"},
      {head + "AREA GAMES 2:250/2 2:250/4 2:250/2\n", "4: 2:250/2 is listed twice"},
      {head + "AREA GAMES 2:250/2 2:250/2.0\n", "4: 2:250/2 is listed twice"},
      {head + "AREA newFiles 2:250/4\n", "4: a second AREA for newFiles (the first is in line 3)"},
      {"AREA A 2:250/2 2:250/1\nADDRESS 2:250/1\nOUTBOUND /o\n", "1: 2:250/1 is this system's own address, not a link"},
      {head + "AREADESC NEWFILES\n", "4: AREADESC takes an area tag and its description"},
      {head + "AREADESC NEWFILES one\nAREADESC newfiles two\n",
       "5: a second AREADESC for newfiles (the first is in line 4)"},
      {head + "AREADESC GAMES Games\n", "4: AREADESC for GAMES, which no AREA statement defines"},
      {head + "AREADESC NEWFILES " + std::string(81, 'x') + "\n",
       "4: the area description is longer than 80 characters"},
      {head + "PASSWORD 2:250/2\n", "4: PASSWORD takes a link's address and one password"},
      {head + "PASSWORD 2:250/2 two words\n", "4: PASSWORD takes a link's address and one password"},
      {head + "PASSWORD 2:250 SECRET\n", "4: \"2:250\" is not an address (zone:net/node or zone:net/node.point)"},
      {head + "PASSWORD 2:250/9 SECRET\n", "4: PASSWORD for 2:250/9, which is no area's link"},
      {head + "PASSWORD 2:250/2 A\nPASSWORD 2:250/2 B\n", "5: a second PASSWORD for 2:250/2 (the first is in line 4)"},
      {head + "PASSWORD 2:250/2 " + std::string(252, 'x') + "\n", "4: the password is longer than 251 characters"},
      {head + "FLAVOUR 2:250/3\n", "4: FLAVOUR takes a link's address and a flavour"},
      {head + "FLAVOUR 2:250/3 fast\n", "4: \"fast\" is not a flavour (normal, crash, hold, direct or immediate)"},
      {head + "FLAVOUR 2:250/9 hold\n", "4: FLAVOUR for 2:250/9, which is no area's link"},
      {head + "FLAVOUR 2:250/3 hold\nFLAVOUR 2:250/3 crash\n",
       "5: a second FLAVOUR for 2:250/3 (the first is in line 4)"},
      {head + "AREA " + std::string(250, 'T') + " 2:250/2\n", "4: the area tag is longer than 249 characters"},
      {head + "LISTING\n", "4: LISTING takes the file name of the FILES folder's listing (such as FILES.BBS), or NONE"},
      {head + "LISTING ..\\FILES.BBS\n",
       "4: LISTING takes the file name of the FILES folder's listing (such as FILES.BBS), or NONE"},
      {head + "LISTING FILES.BBS NONE\n",
       "4: LISTING takes the file name of the FILES folder's listing (such as FILES.BBS), or NONE"},
      {head + "LISTING none\nLISTING FILES.BBS\n", "5: a second LISTING statement (the first is in line 4)"},
      {head + "TOLINE\n", "4: TOLINE takes the addresses of the links whose TIC files name them in a To line"},
      {head + "TOLINE 2:250/2 2:250\n", "4: \"2:250\" is not an address (zone:net/node or zone:net/node.point)"},
      {head + "TOLINE 2:250/2 2:250/2.0\n", "4: a second TOLINE for 2:250/2 (the first is in line 4)"},
      {head + "TOLINE 2:250/3\ntoline 2:250/2 2:250/3\n", "5: a second TOLINE for 2:250/3 (the first is in line 4)"},
      {head + "TOLINE 2:250/2 2:250/9\n", "4: TOLINE for 2:250/9, which is no area's link"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error(c.text + passwords), std::string("/etc/quild/hatch.cfg:") + c.message) << c.text;
  }
}

// Receiving systems refuse a TIC file without a Pw line: a link without a
// PASSWORD is an error at the first AREA that names it, in line order with
// the other faults found at the end.
TEST(HatchConfigurationTest, EveryLinkNeedsAPassword) {
  const std::string head = "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NEWFILES 2:250/2 2:250/3\n";  // lines 1 to 3
  const std::string missing = " has no PASSWORD, and receiving systems refuse TIC files without one";
  EXPECT_EQ(error(head + "PASSWORD 2:250/2 SECRET\n"), "/etc/quild/hatch.cfg:3: 2:250/3" + missing);
  EXPECT_EQ(error(head), "/etc/quild/hatch.cfg:3: 2:250/2" + missing) << "the first link first";
  EXPECT_EQ(error(head + "PASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\nAREA GAMES 2:250/3 2:250/4\n"
                         "FLAVOUR 2:250/9 hold\n"),
            "/etc/quild/hatch.cfg:6: 2:250/4" + missing);
  // The point 0 must not make a separate address, or 2:250/3 would seem to have no password and
  // the text would be refused.
  const auto config = read(head + "PASSWORD 2:250/3.0 SESAME\nPASSWORD 2:250/2 SECRET\n");
  EXPECT_EQ(config.links.at(kLink3).password, "SESAME") << "2:250/3.0 is 2:250/3";
}

TEST(HatchConfigurationTest, LongestValuesThatFitATicLine) {
  // These are the exact limits, accepted and kept whole. For the tag and the password they give
  // TIC lines of equal length: "Area " with 249 characters and "Pw " with 251 both come to 254.
  const auto config = read("ADDRESS 2:250/1\nOUTBOUND /o\nAREA " + std::string(249, 'T') + " 2:250/2\n" + "AREADESC " +
                           std::string(249, 'T') + ' ' + std::string(80, 'd') + '\n' + "PASSWORD 2:250/2 " +
                           std::string(251, 'p') + '\n');
  EXPECT_EQ(config.areas[0].description, std::string(80, 'd'));
  EXPECT_EQ(config.links.at(kLink2).password, std::string(251, 'p'));
}

TEST(HatchConfigurationTest, TheFirstFaultInLineOrderIsTheOneReported) {
  EXPECT_EQ(error("ADDRESS 2:250/1\nOUTBOUND /o\nPASSWORD 2:250/9 X\nAREA A 2:250/2\nAREADESC B text\n"),
            "/etc/quild/hatch.cfg:3: PASSWORD for 2:250/9, which is no area's link");
  EXPECT_EQ(error("ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nPASSWORD 2:250/9 X\n"),
            "/etc/quild/hatch.cfg:3: 2:250/2 has no PASSWORD, and receiving systems refuse TIC files without one");
  EXPECT_EQ(error("AREADESC B text\nADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nWHAT\n"),
            "/etc/quild/hatch.cfg:5: unknown statement \"WHAT\"")
      << "a statement's own fault is found while reading";
  EXPECT_EQ(error("AREA A 2:250/2\n"), "/etc/quild/hatch.cfg: no ADDRESS statement (this system's address)");
}

// What quild-tick reads from the same file; quild-hatch reads past it.
TEST(HatchConfigurationTest, TheReceivingStatements) {
  const auto config = read(
      "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NEWFILES 2:250/2\nAREA Games 2:250/2\nPASSWORD 2:250/2 SECRET\n"
      "inbound /var/spool/ftn/inb\nINBOUND-NONSECURE /var/spool/ftn/unsecure\nBAD D:\\BAD\n"
      "AREA-FOLDER newfiles /srv/bbs/new\nAREA-FOLDER GAMES D:\\GAMES\nHONOUR-REPLACES games\n"
      "Missing-File-Hours 48\n");
  EXPECT_EQ(config.inbound, "/var/spool/ftn/inb");
  EXPECT_EQ(config.nonsecureInbound, "/var/spool/ftn/unsecure");
  EXPECT_EQ(config.bad, "D:\\BAD");
  EXPECT_EQ(config.inboundLine, 6);
  EXPECT_EQ(config.badLine, 8);
  EXPECT_EQ(config.areaFolder("NewFiles"), "/srv/bbs/new");
  EXPECT_EQ(config.areaFolder("Games"), "D:\\GAMES");
  EXPECT_TRUE(config.honoursReplaces("GAMES"));
  EXPECT_FALSE(config.honoursReplaces("NEWFILES"));
  EXPECT_EQ(config.missingFileHours, 48);

  const auto plain = read("ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nPASSWORD 2:250/2 SECRET\n");
  EXPECT_EQ(plain.inbound, std::nullopt);
  EXPECT_EQ(plain.nonsecureInbound, std::nullopt);
  EXPECT_EQ(plain.bad, std::nullopt);
  EXPECT_EQ(plain.areaFolder("A"), std::nullopt) << "an area without a folder is only passed on";
  EXPECT_EQ(plain.missingFileHours, 24);
  // Zero is a value of its own and must not be taken for a missing statement, which would give 24.
  EXPECT_EQ(read("ADDRESS 2:250/1\nOUTBOUND /o\nAREA A 2:250/2\nPASSWORD 2:250/2 SECRET\nMISSING-FILE-HOURS 0\n").missingFileHours, 0) << "bad at once";
}

TEST(HatchConfigurationTest, FaultsOfTheReceivingStatements) {
  const std::string head = "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NEWFILES 2:250/2\nPASSWORD 2:250/2 SECRET\n";
  // The highest wait allowed, 8760 hours, is 365 days of 24 hours. One hour more, a negative
  // number and a number with a word after it all get the same message.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"INBOUND /i\nINBOUND /j\n", "6: a second INBOUND statement (the first is in line 5)"},
      {"INBOUND\n", "5: INBOUND takes one folder name"},
      {"INBOUND-NONSECURE /a /b\n", "5: INBOUND-NONSECURE takes one folder name"},
      {"BAD /b\nbad /c\n", "6: a second BAD statement (the first is in line 5)"},
      {"INBOUND-NONSECURE /in\nINBOUND /in\n",
       "5: INBOUND-NONSECURE names INBOUND's folder, where a TIC from a session without a password would pass "
       "for one from a link that has one"},
      {"AREA-FOLDER NEWFILES\n", "5: AREA-FOLDER takes an area tag and one folder name"},
      {"AREA-FOLDER NEWFILES /a\nAREA-FOLDER newfiles /b\n",
       "6: a second AREA-FOLDER for newfiles (the first is in line 5)"},
      {"AREA-FOLDER GAMES /g\n", "5: AREA-FOLDER for GAMES, which no AREA statement defines"},
      {"HONOUR-REPLACES\n", "5: HONOUR-REPLACES takes the tags of the areas whose Replaces lines are followed"},
      {"HONOUR-REPLACES NEWFILES newfiles\n", "5: a second HONOUR-REPLACES for newfiles (the first is in line 5)"},
      {"HONOUR-REPLACES NEWFILES GAMES\n", "5: HONOUR-REPLACES for GAMES, which no AREA statement defines"},
      {"MISSING-FILE-HOURS 8761\n",
       "5: MISSING-FILE-HOURS takes the hours (0 to 8760) a TIC waits for its file before it is bad"},
      {"MISSING-FILE-HOURS -3\n",
       "5: MISSING-FILE-HOURS takes the hours (0 to 8760) a TIC waits for its file before it is bad"},
      {"MISSING-FILE-HOURS 2 days\n",
       "5: MISSING-FILE-HOURS takes the hours (0 to 8760) a TIC waits for its file before it is bad"},
      {"MISSING-FILE-HOURS 2\nMISSING-FILE-HOURS 3\n",
       "6: a second MISSING-FILE-HOURS statement (the first is in line 5)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error(head + c.text), std::string("/etc/quild/hatch.cfg:") + c.message) << c.text;
  }
  EXPECT_EQ(error(head + "INBOUND-NONSECURE /in\nAREA-FOLDER GAMES /g\nINBOUND /in\n"),
            "/etc/quild/hatch.cfg:5: INBOUND-NONSECURE names INBOUND's folder, where a TIC from a session without "
            "a password would pass for one from a link that has one")
      << "in line order with the other faults found at the end";
}

}  // namespace
}  // namespace quild::fileecho
