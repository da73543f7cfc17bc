/*
 * Checks which received TICs are accepted and with what reason the others are refused. verdict()
 * parses a text, puts it to acceptTic() against one small configuration and turns the result into
 * a string. The cases build on kGood, which lacks only its Pw line, and each adds or changes the
 * line it is about.
 */
#include "tick/TicAcceptance.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quild::tick {
namespace {

// 2:250/2 is linked to NEWFILES alone and 2:250/3 to both areas, each with its own password, so a
// wrong area and another link's password can both be tried.
fileecho::Configuration configuration() {
  auto parsed =
      fileecho::parseConfiguration("hatch.cfg",
                                   "ADDRESS 2:250/1\nOUTBOUND /o\nAREA NEWFILES 2:250/2 2:250/3\nAREA GAMES 2:250/3\n"
                                   "PASSWORD 2:250/2 Secret\nPASSWORD 2:250/3 SESAME\n");
  return std::get<fileecho::Configuration>(std::move(parsed));
}

const std::string kGood =
    "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile GAME.ZIP\r\nCrc 1A2B3C4D\r\nCreated by hand\r\n"
    "Path 2:250/2 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\nSeenby 2:250/1\r\n";

// "unread: " marks a text that the parser turned down, so a broken sample cannot pass for a
// refusal by acceptTic().
std::string verdict(const std::string& text, Inbound inbound = Inbound::Secure) {
  const auto read = fileecho::readReceivedTic(text);
  if (const auto* bad = std::get_if<fileecho::BadTic>(&read)) return "unread: " + bad->reason;
  const auto refused = acceptTic(std::get<fileecho::ReceivedTic>(read), configuration(), inbound);
  return refused ? refused->reason : "accepted";
}

// The rows for GAMES and OTHER swap the first line of kGood: the substr() keeps everything from
// its first line end on. The last two show that this system's address in Path is a loop, while in
// Seenby it is accepted.
TEST(TicAcceptanceTest, EachCheckInTurn) {
  const struct {
    std::string text;
    Inbound inbound;
    const char* expected;
  } cases[] = {
      {kGood + "Pw Secret\r\n", Inbound::Secure, "accepted"},
      {kGood + "Pw sECRET\r\n", Inbound::Secure, "accepted"},  // any letter case
      {"area newfiles\nfrom 2:250/2@fidonet\norigin 2:250/2\nfile GAME.ZIP\ncrc 1a2b3c4d\ncreated x\n"
       "path 2:250/2\nseenby 2:250/1\npw SECRET\n",
       Inbound::Secure, "accepted"},  // LF only, keywords and tag in lower case, a domain
      {kGood + "Pw Secret\r\n", Inbound::Nonsecure,
       "from 2:250/2 in the non-secure inbound, but that link has a password"},
      {kGood + "Pw Secre\r\n", Inbound::Secure, "the Pw line is not the password of 2:250/2"},
      {kGood + "Pw SESAME\r\n", Inbound::Secure, "the Pw line is not the password of 2:250/2"},  // another link's
      {kGood, Inbound::Secure, "no Pw line"},
      {"Area GAMES" + kGood.substr(kGood.find("\r\n")) + "Pw Secret\r\n", Inbound::Secure,
       "2:250/2 is no link of the area GAMES"},
      {"Area OTHER" + kGood.substr(kGood.find("\r\n")) + "Pw Secret\r\n", Inbound::Secure,
       "the area \"OTHER\" is not configured"},
      {kGood + "Pw Secret\r\nPath 2:250/1 1766526601\r\n", Inbound::Secure, "Path names this system, 2:250/1: a loop"},
      {kGood + "Pw Secret\r\nSeenby 2:250/1 2:250/3\r\n", Inbound::Secure, "accepted"},  // Seenby alone is no loop
  };
  for (const auto& c : cases) EXPECT_EQ(verdict(c.text, c.inbound), c.expected) << c.text;
}

TEST(TicAcceptanceTest, ASenderThatIsNoLinkAtAllIsRefusedBeforeItsPassword) {
  std::string text = kGood + "Pw Secret\r\n";
  // 12 is the length of "From 2:250/2"; the Origin line keeps its address.
  text.replace(text.find("From 2:250/2"), 12, "From 2:250/9");
  // 2:250/9 has no password configured either, so the reason shows that the area's links are
  // checked first.
  EXPECT_EQ(verdict(text), "2:250/9 is no link of the area NEWFILES");
}

}  // namespace
}  // namespace quild::tick
